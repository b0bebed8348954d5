#include "record_editing.h"

#include "form.h"
#include "formats.h"
#include "services.h"

#include <QAction>

namespace salary::host {
namespace {

struct CommandKeys {
    RecordCommand command;
    const char* name;  // of the action
    const char* text;
    const char* keys;  // "; " between two keys of one command
};

// In the order of the menus.
constexpr CommandKeys kCommands[] = {
    {RecordCommand::Undo, "undoAction", "&Undo", "Ctrl+Z; Alt+Backspace"},
    {RecordCommand::Redo, "redoAction", "&Redo", "Ctrl+Shift+Z; Ctrl+Y"},
    {RecordCommand::StoreRecord, "storeRecordAction", "&Store record", "Ctrl+S"},
    {RecordCommand::Insert, "insertAction", "&Insert", "Ins"},
    {RecordCommand::Delete, "deleteAction", "&Delete", "Ctrl+Del"},
};

bool historyHasFocus(const Form& form) {
    const QWidget* w = form.focusedObject().widget;
    return w && w->objectName().compare(form.cursor().layout().historyFrame, Qt::CaseInsensitive) == 0;
}

bool confirmRecordDelete(Form& form) {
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

// The row is named by what tells it apart on screen: its date (the order field), and
// the first of the layout's marks that holds a value.
bool confirmHistoryRowDelete(Form& form) {
    RecordCursor& c = form.cursor();
    const TableLayout& tables = c.layout();
    const int row = c.historyIndex();
    const char* order = model::table(tables.history).orderField;
    const QVariant date = order ? c.historyValue(row, QString::fromLatin1(order)) : QVariant();
    if (c.historyRowIsUntouched(row))
        return true;  // a new row with nothing typed in it: nothing to lose
    QString what;
    for (const RowMark& mark : tables.historyMarks)
        if (const QVariant amount = c.historyValue(row, mark.field); !amount.isNull()) {
            what = mark.phrase.arg(formatValue(DisplayFormat::WindowsCurrency, amount));
            break;
        }
    const QString dated = date.isNull() ? QStringLiteral("without a date")
                                        : QStringLiteral("of %1").arg(formatValue(DisplayFormat::MmDdYy, date));
    return services().msgQuestion(QStringLiteral("Delete"),
                                  QStringLiteral("Delete the %1 %2%3?").arg(tables.historyNoun, dated, what));
}

PostResult run(Form& form, RecordCommand command) {
    RecordCursor& c = form.cursor();
    switch (command) {
    case RecordCommand::StoreRecord: return form.storeRecord();
    case RecordCommand::Undo: return c.undo();
    case RecordCommand::Redo: return c.redo();
    case RecordCommand::Insert: return historyHasFocus(form) ? c.insertHistoryRow() : c.insertRecord();
    case RecordCommand::Delete:
        if (historyHasFocus(form)) {
            if (c.historyIndex() >= 0 && !confirmHistoryRowDelete(form))
                return {};
            return c.deleteHistoryRow();
        }
        if (!c.hasRecord())
            return {PostResult::Outcome::Refused, QStringLiteral("There is no %1 to delete.").arg(c.layout().masterNoun)};
        if (!c.isNewRecord() && !confirmRecordDelete(form))
            return {};
        return c.deleteRecord();
    }
    return {};
}

}  // namespace

void addRecordCommands(Form& form) {
    for (const CommandKeys& c : kCommands) {
        auto* action = new QAction(QString::fromLatin1(c.text), form.window());
        action->setObjectName(QLatin1String(c.name));
        action->setShortcuts(QKeySequence::listFromString(QLatin1String(c.keys), QKeySequence::PortableText));
        form.window()->addAction(action);
        const RecordCommand command = c.command;
        QObject::connect(action, &QAction::triggered, &form, [&form, command] { runRecordCommand(form, command); });
        // Outside edit mode only storing takes its key; the others' go on to the object.
        if (command == RecordCommand::StoreRecord)
            form.addKeyAction(action);
        else
            form.addKeyAction(action, [&form] { return form.isedit(); });
    }
}

QAction* recordAction(const Form& form, RecordCommand command) {
    for (const CommandKeys& c : kCommands)
        if (c.command == command)
            return form.window()->findChild<QAction*>(QLatin1String(c.name), Qt::FindDirectChildrenOnly);
    return nullptr;
}

void runRecordCommand(Form& form, RecordCommand command) {
    // Storing is for every form; changing rows is for a form in edit mode.
    if (command == RecordCommand::StoreRecord) {
        form.storeRecord();
        return;
    }
    if (!form.isedit())
        return;
    // Undo first drops text pending in the focused field and stops there, so the cursor's last
    // change needs a second undo. The other commands take the pending text into the row instead,
    // and go no further if it is not accepted.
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
        // The command starts over from the top, so a delete asks its question again. A second
        // conflict is not settled but handled like any other result below.
        r = run(form, command);
    }
    if (!r.ok())
        services().MsgInfo(QStringLiteral("Record not changed"), r.message);
}

}  // namespace salary::host
