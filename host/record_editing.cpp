#include "record_editing.h"

#include "form.h"
#include "formats.h"
#include "services.h"

#include <QKeyEvent>

namespace salary::host {
namespace {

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

// The row is named by what tells it apart on screen: its date, and its day rate or,
// on an award row, the award.
bool confirmHistoryRowDelete(Form& form) {
    RecordCursor& c = form.cursor();
    const int row = c.historyIndex();
    const QVariant date = c.historyValue(row, QStringLiteral("Date_History"));
    const QVariant perDay = c.historyValue(row, QStringLiteral("PerDay"));
    const QVariant award = c.historyValue(row, QStringLiteral("Award_Amount"));
    if (c.historyRowIsUntouched(row))
        return true;  // a new row with nothing typed in it: nothing to lose
    const QString dated = date.isNull() ? QStringLiteral("without a date")
                                        : QStringLiteral("of %1").arg(formatValue(DisplayFormat::MmDdYy, date));
    QString what;
    if (!perDay.isNull())
        what = QStringLiteral(" with PerDay %1").arg(formatValue(DisplayFormat::WindowsCurrency, perDay));
    else if (!award.isNull())
        what = QStringLiteral(" with the award of %1").arg(formatValue(DisplayFormat::WindowsCurrency, award));
    return services().msgQuestion(QStringLiteral("Delete"),
                                  QStringLiteral("Delete the salary-history row %1%2?").arg(dated, what));
}

PostResult run(Form& form, RecordCommand command) {
    RecordCursor& c = form.cursor();
    switch (command) {
    case RecordCommand::StoreRecord: return form.storeRecord();
    case RecordCommand::Undo: return c.undo();
    case RecordCommand::Redo: return c.redo();
    case RecordCommand::Insert: return historyHasFocus(form) ? c.insertHistoryRow() : c.insertEmployee();
    case RecordCommand::Delete:
        if (historyHasFocus(form)) {
            if (c.historyIndex() >= 0 && !confirmHistoryRowDelete(form))
                return {};
            return c.deleteHistoryRow();
        }
        if (!c.hasEmployee())
            return {PostResult::Outcome::Refused, QStringLiteral("There is no %1 to delete.").arg(c.layout().masterNoun)};
        if (!c.isNewEmployee() && !confirmEmployeeDelete(form))
            return {};
        return c.deleteEmployee();
    }
    return {};
}

}  // namespace

std::optional<RecordCommand> recordCommandOf(const QKeyEvent* k) {
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((k->key() == Qt::Key_Backspace && mods == Qt::AltModifier) ||
        (k->key() == Qt::Key_Z && mods == Qt::ControlModifier))
        return RecordCommand::Undo;
    if ((k->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) ||
        (k->key() == Qt::Key_Y && mods == Qt::ControlModifier))
        return RecordCommand::Redo;
    if (k->key() == Qt::Key_Insert && mods == Qt::NoModifier)
        return RecordCommand::Insert;
    if (k->key() == Qt::Key_Delete && mods == Qt::ControlModifier)
        return RecordCommand::Delete;
    if (k->key() == Qt::Key_S && mods == Qt::ControlModifier)
        return RecordCommand::StoreRecord;
    return std::nullopt;
}

void runRecordCommand(Form& form, RecordCommand command) {
    // Storing is for every form; changing rows is for a form in edit mode.
    if (command == RecordCommand::StoreRecord) {
        form.storeRecord();
        return;
    }
    if (!form.isedit())
        return;
    if (command == RecordCommand::Undo) {
        // Text typed and not yet taken is the last change.
        if (auto* f = dynamic_cast<FieldObject*>(form.focusedObject().widget.data()); f && f->hasPending()) {
            f->discardPending();
            form.showWhetherStored();
            return;
        }
    } else if (!form.acceptPendingEdit()) {
        return;
    }
    PostResult r = run(form, command);
    // Insert and delete store the changes before them first.
    if (r.outcome == PostResult::Outcome::Conflict) {
        if (!form.settleConflict())
            return;
        r = run(form, command);
    }
    if (!r.ok())
        services().MsgInfo(QStringLiteral("Record not changed"), r.message);
}

bool handleRecordEditingKey(Form& form, QKeyEvent* key) {
    const auto command = recordCommandOf(key);
    if (!command || (*command != RecordCommand::StoreRecord && !form.isedit()))
        return false;
    runRecordCommand(form, *command);
    return true;
}

}  // namespace salary::host
