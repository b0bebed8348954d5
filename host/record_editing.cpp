#include "record_editing.h"

#include "form.h"
#include "services.h"

#include <QKeyEvent>

namespace salary::host {
namespace {

enum class Command { Undo, Insert, Delete };

std::optional<Command> commandOf(const QKeyEvent* k) {
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (k->key() == Qt::Key_Backspace && mods == Qt::AltModifier)
        return Command::Undo;
    if (k->key() == Qt::Key_Insert && mods == Qt::NoModifier)
        return Command::Insert;
    if (k->key() == Qt::Key_Delete && mods == Qt::ControlModifier)
        return Command::Delete;
    return std::nullopt;
}

bool historyHasFocus(const Form& form) {
    const QWidget* w = form.focusedObject().widget;
    return w && w->objectName().compare(form.cursor().layout().historyFrame, Qt::CaseInsensitive) == 0;
}

bool confirmEmployeeDelete(Form& form) {
    RecordCursor& c = form.cursor();
    const TableLayout& tables = c.layout();
    const QString name = c.value(tables.master, tables.linkField).toString();
    return services().msgQuestion(
        QStringLiteral("Delete"),
        QStringLiteral("Delete the %1 %2 with their %3 and %4 %5(s)?")
            .arg(tables.masterNoun, name.isEmpty() ? QStringLiteral("without a name") : name, tables.detailNoun)
            .arg(c.historyCount())
            .arg(tables.historyNoun));
}

PostResult run(Form& form, Command command) {
    RecordCursor& c = form.cursor();
    switch (command) {
    case Command::Undo: return c.undo();
    case Command::Insert: return historyHasFocus(form) ? c.insertHistoryRow() : c.insertEmployee();
    case Command::Delete:
        if (historyHasFocus(form))
            return c.deleteHistoryRow();
        if (!c.hasEmployee())
            return {PostResult::Outcome::Refused, QStringLiteral("There is no %1 to delete.").arg(c.layout().masterNoun)};
        if (!c.isNewEmployee() && !confirmEmployeeDelete(form))
            return {};
        return c.deleteEmployee();
    }
    return {};
}

}  // namespace

bool handleRecordEditingKey(Form& form, QKeyEvent* key) {
    const auto command = commandOf(key);
    if (!command || !form.isedit())
        return false;
    if (*command == Command::Undo) {
        if (auto* f = dynamic_cast<FieldObject*>(form.focusedObject().widget.data()))
            f->discardPending();
    } else if (!form.acceptPendingEdit()) {
        return true;
    }
    const PostResult r = run(form, *command);
    if (!r.ok())
        services().MsgInfo(QStringLiteral("Record not changed"), r.message);
    return true;
}

}  // namespace salary::host
