/*
 * Shows who changed what in the record on display. The menu action leads to showChanges, which
 * takes the employee from the cursor's current row, reads that employee's log entries and hands
 * them to ChangesDialog. The dialog turns each entry into one row of four texts: time, user,
 * field, and old and new value. Names and values are looked up in the model and shown through the
 * form, so the log reads like the form itself; what cannot be looked up appears as it was logged.
 */
#include "changes_view.h"

#include "form.h"

#include "model/store.h"

#include <QAction>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace salary::host {
namespace {

using model::ChangeEntry;

// The stored stamp is moved to the reader's time zone: 23:30 UTC reads 00:30 of the next day one
// hour to the east. Text that is not an ISO time is shown unchanged.
QString localTime(const QString& utc) {
    const QDateTime at = QDateTime::fromString(utc, Qt::ISODateWithMs);
    return at.isValid() ? QLocale().toString(at.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")) : utc;
}

// One name when the two agree or one is missing, otherwise both: system user ann with database
// user payroll gives "ann (payroll)", and payroll alone gives "payroll".
QString who(const ChangeEntry& e) {
    const QString os = e.text(ChangeEntry::OsUser), db = e.text(ChangeEntry::DbUser);
    if (db.isEmpty() || os == db)
        return os;
    return os.isEmpty() ? db : QStringLiteral("%1 (%2)").arg(os, db);
}

// A field as the form names it, a stored value as the form shows it.
QString caption(const Form& form, const QString& table, const QString& field) {
    // The log names tables by text; a name the model does not know leaves the field name as
    // logged.
    const auto id = model::tableByName(table);
    return id ? form.captionOf(*id, field) : field;
}

// Turns the log's text back into a value of the field's type, then lets the form format it. The
// logged text itself is the answer whenever a step fails: unknown table, unknown field, or text
// that does not fit the type.
QString shownValue(const Form& form, const QString& table, const QString& field, const QString& text) {
    const auto id = model::tableByName(table);
    if (!id)
        return text;
    const model::TableDef& def = model::table(*id);
    const auto at = model::fieldIndex(def, field);
    if (!at)
        return text;
    // Kept in a variable because the string_view below only points at these bytes and does not own
    // them.
    const QByteArray utf8 = text.toUtf8();
    const QVariant value = model::normalizedText(def.fields[static_cast<std::size_t>(*at)],
                                                 std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    // A value the reader may not see stays as the log hides it.
    const QString shown = value.isValid() && !value.isNull() ? form.shownValue(*id, field, value) : QString();
    // An empty result means there was no usable value or the form shows nothing for it; the log's
    // own text is better than an empty cell.
    return shown.isEmpty() ? text : shown;
}

// Names what an entry is about. With a field name it is a change of one value and gives the
// caption; without one it concerns a whole row and gives a noun with "added" or "removed". If
// historyInLog were "History", the results would be "History Amount" for a column captioned Amount
// and "History row added" for a new row.
QString field(const Form& form, const ChangeEntry& e, const TableLayout& tables) {
    const QString table = e.text(ChangeEntry::Table), name = e.text(ChangeEntry::Field);
    const auto is = [&table](model::TableId id) { return table == QLatin1String(model::table(id).name); };
    const QString history = tables.historyInLog + QLatin1Char(' ');
    if (!name.isEmpty())
        return (is(tables.history) ? history : QString()) + caption(form, table, name);
    const QString action = e.text(ChangeEntry::Action);
    // The tables are tried in the order master, detail, history; a row of some other table goes by
    // its logged name. Any action but "insert" reads as "removed".
    return QStringLiteral("%1 %2").arg(is(tables.master)    ? tables.masterNoun
                                       : is(tables.detail)  ? tables.detailNoun
                                       : is(tables.history) ? history + QStringLiteral("row")
                                                            : table,
                                       action == QLatin1String("insert") ? QStringLiteral("added")
                                                                          : QStringLiteral("removed"));
}

// An added or removed row's fields, the blank ones left out, each as "label: value as shown".
QString rowFields(const Form& form, const QString& table, const std::optional<QString>& json) {
    // Missing or unreadable JSON gives an empty object and so an empty text. QJsonObject runs
    // through its keys in sorted order, so the fields follow their stored names and not their
    // places on the form.
    const QJsonObject fields = QJsonDocument::fromJson(json.value_or(QString()).toUtf8()).object();
    QStringList shown;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!it.value().isNull())
            shown << QStringLiteral("%1: %2").arg(caption(form, table, it.key()),
                                                  shownValue(form, table, it.key(), it.value().toVariant().toString()));
    return shown.join(QStringLiteral(", "));
}

// An insert has only a new side and a delete only an old one, each a whole row in JSON; other
// actions compare the two values of one field.
QString change(const Form& form, const ChangeEntry& e) {
    const QString table = e.text(ChangeEntry::Table), name = e.text(ChangeEntry::Field);
    // A side absent from the log reads "(blank)", so that the arrow always has something on both
    // sides.
    const auto shown = [&](const std::optional<QString>& v) {
        return v ? shownValue(form, table, name, *v) : QStringLiteral("(blank)");
    };
    const QString action = e.text(ChangeEntry::Action);
    if (action == QLatin1String("insert"))
        return rowFields(form, table, e.columns[ChangeEntry::NewValue]);
    if (action == QLatin1String("delete"))
        return rowFields(form, table, e.columns[ChangeEntry::OldValue]);
    return QStringLiteral("%1 \u2192 %2").arg(shown(e.columns[ChangeEntry::OldValue]), shown(e.columns[ChangeEntry::NewValue]));
}

void showChanges(Form& form, model::Store& store) {
    const TableLayout& tables = form.cursor().layout();
    // With no employee in the current row there is no log to ask for, and the command does
    // nothing.
    const QString employee = form.cursor().value(tables.master, tables.linkField).toString();
    if (employee.isEmpty())
        return;
    model::ChangeFilter filter;
    filter.employee = employee;
    filter.newestFirst = true;
    QString error;
    // A failed read and an empty log are different results: the first gives the warning, the
    // second opens the dialog with no rows.
    const auto entries = model::readChanges(store, filter, &error);
    if (!entries) {
        QMessageBox::warning(form.window(), QStringLiteral("Changes"),
                             QStringLiteral("The change log cannot be read: %1").arg(error));
        return;
    }
    // Runs modally on the stack, so the entries and the form it refers to stay alive until it is
    // closed.
    ChangesDialog dialog(form, employee, tables, *entries, form.window());
    dialog.exec();
}

}  // namespace

void addChangesCommand(Form& form, model::Store& store) {
    // The window must already have its layout, which is where a menu bar is looked for. The cast
    // gives null both for no bar and for a widget of another kind.
    QWidget* window = form.window();
    // Into the form's own menu bar, when it has one.
    auto* bar = qobject_cast<QMenuBar*>(window->layout()->menuBar());
    // Remembered now, because bar is never null after the next step and the end of the function
    // still has to know.
    const bool ownBar = bar == nullptr;
    if (ownBar) {
        bar = new QMenuBar(window);
        bar->setObjectName(QStringLiteral("menu"));
    }
    auto* record = new QMenu(QStringLiteral("&Record"), bar);
    // Before the form's last menu, its help, which stays at the end.
    if (ownBar || bar->actions().isEmpty())
        bar->addMenu(record);
    else
        bar->insertMenu(bar->actions().last(), record);
    QAction* changes = record->addAction(QStringLiteral("&Changes"));
    changes->setObjectName(QStringLiteral("Changes"));
    changes->setShortcut(QKeySequence(QString::fromLatin1(kChangesShortcut)));
    changes->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the window as well as to the menu, so the shortcut does not depend on
    // the menu being open.
    window->addAction(changes);
    if (ownBar) {
        window->layout()->setMenuBar(bar);
        // The menu takes its height from the window, not from the page shown.
        window->resize(window->width(), window->height() + bar->sizeHint().height());
    }
    // With the form as context the connection ends when the form does. The store is held by
    // reference and must live as long as the command can be used.
    QObject::connect(changes, &QAction::triggered, &form, [&form, &store] { showChanges(form, store); });
}

// Form, tables and entries are used only while the rows are built; afterwards the table holds
// finished texts and nothing refers back to them. Rows keep the order of the entries, so newest
// first is the caller's doing.
ChangesDialog::ChangesDialog(const Form& form, const QString& record, const TableLayout& tables,
                             const std::vector<model::ChangeEntry>& entries, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(static_cast<int>(entries.size()), 4, this)) {
    setObjectName(QStringLiteral("Changes"));
    setWindowTitle(QStringLiteral("Changes: %1").arg(record));
    table_->setObjectName(QStringLiteral("changes"));
    table_->setHorizontalHeaderLabels({QStringLiteral("When"), QStringLiteral("Who"), QStringLiteral("Field"),
                                       QStringLiteral("Old \u2192 New")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
        const ChangeEntry& e = entries[static_cast<std::size_t>(r)];
        // One text for each of the four columns, in the order of the headings; a new column needs
        // a change in the column count, the headings and here.
        const QStringList cells{localTime(e.text(ChangeEntry::ChangedAt)), who(e), field(form, e, tables), change(form, e)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table_->setItem(r, c, item);
        }
    }
    // Widths are measured from the contents, so this comes after the rows are filled.
    table_->resizeColumnsToContents();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(760, 420);
}

}  // namespace salary::host
