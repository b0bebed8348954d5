#include "window_menu.h"

#include "salary_form.h"

#include "host/file_dialogs.h"
#include "host/form_status_bar.h"
#include "host/record_editing.h"
#include "host/services.h"
#include "host/table_files.h"

#include <QDir>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace salary::forms {
namespace {

const char* const kKeysHelp =
    "Home, Page Up, Page Down, End: first, previous, next and last employee.\n"
    "Tab and Shift+Tab: next and previous field.\n"
    "In the maintenance form: Ins inserts an employee, or a salary-history row when the history has "
    "the focus; Ctrl+Del deletes one, after asking; Alt+Backspace or Ctrl+Z undoes the last change, "
    "Ctrl+Shift+Z or Ctrl+Y redoes it.\n"
    "Ctrl+S stores the record shown now; moving to another employee or closing stores it too.\n"
    "Ctrl+F finds an employee by the start of the name.";

const char* const kFormatsHelp =
    "Dates are typed month, day and year: 3-16-1998, 3/16/98 or 031698; the history's dates fill "
    "mm/dd/yy.\n"
    "Amounts are typed as figures, with or without the currency sign and group separators of your "
    "locale: 47271.00 or $47,271.00.\n"
    "Text fields take as many characters as they hold; spaces before and after the text are not "
    "stored.";

const char* const kPanelsHelp =
    "SUMMARY: the employee's grade and step, and the service time since entry on duty (Service Time "
    "button).\n"
    "PERSONAL: personal data and the mailing address.\n"
    "SALARY: the dated salary history; Total Paid computes what each history row has paid in the "
    "fiscal year (October 1 to September 30, workdays Monday to Friday), the year's salary paid and "
    "the net increase paid at the two percentages from their start date.\n"
    "CALC: the pay for a span of workdays out of a yearly base pay.";

// Where the store is, without a password.
QString storeShown(const QString& location) {
    if (location.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive))
        return QUrl(location).toDisplayString(QUrl::RemovePassword);
    return QDir::toNativeSeparators(location);
}

QAction* addCommand(QMenu* menu, SalaryForm& form, const QString& text, host::RecordCommand command,
                    const QList<QKeySequence>& keys) {
    QAction* a = menu->addAction(text, &form, [&form, command] { host::runRecordCommand(form, command); });
    a->setShortcuts(keys);
    return a;
}

void print(SalaryForm& form) {
    QPrinter printer;
    QPrintDialog dialog(&printer, form.window());
    if (dialog.exec() != QDialog::Accepted ||
        host::refusedAsStoreFile(form.cursor().store(), printer.outputFileName(), QStringLiteral("Print")))
        return;
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const QSize size = form.page()->size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(form.page()->rect());
    form.page()->render(&painter);
}

}  // namespace

void addWindowMenu(SalaryForm& form) {
    model::Store& store = form.cursor().store();
    const QString user = store.actingUser();
    const bool mayUpdate = store.actingUserMayUpdate();
    form.statusBar()->showStore(storeShown(form.formHost().storeLocation()), user, mayUpdate);

    auto* bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("menuBar"));
    // The office tools are the window's own actions: the menus show them with their keys.
    const auto tool = [&form](const char* name) { return form.window()->findChild<QAction*>(QLatin1String(name)); };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    if (mayUpdate) {
        file->addAction(QStringLiteral("Import Paradox tables..."), &form,
                        [&form] { host::importTableFiles(form, host::TableFileFormat::Paradox); });
        file->addAction(QStringLiteral("Import CSV files..."), &form, [&form] { host::importTableFiles(form, host::TableFileFormat::Csv); });
    }
    file->addAction(QStringLiteral("Export Paradox tables..."), &form, [&form] { host::exportTableFiles(form, host::TableFileFormat::Paradox); });
    file->addAction(QStringLiteral("Export CSV files..."), &form, [&form] { host::exportTableFiles(form, host::TableFileFormat::Csv); });
    file->addSeparator();
    file->addAction(tool("reportsAction"));
    file->addAction(tool("salaryChartAction"));
    file->addAction(QStringLiteral("Print..."), &form, [&form] { print(form); })->setShortcut(QKeySequence::Print);
    file->addAction(QStringLiteral("Close"), &form, [&form] { form.Close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    using host::RecordCommand;
    addCommand(edit, form, QStringLiteral("Undo"), RecordCommand::Undo,
               {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    addCommand(edit, form, QStringLiteral("Redo"), RecordCommand::Redo,
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    addCommand(edit, form, QStringLiteral("Store record"), RecordCommand::StoreRecord, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    addCommand(edit, form, QStringLiteral("Insert"), RecordCommand::Insert, {QKeySequence(Qt::Key_Insert)});
    addCommand(edit, form, QStringLiteral("Delete"), RecordCommand::Delete, {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    edit->addSeparator();
    edit->addAction(tool("findAction"));
    edit->addAction(tool("findNextAction"));

    // F1 is the forms' own key: help is reached by the menu.
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    const auto addHelp = [&](const QString& title, const char* text) {
        help->addAction(title, &form, [title, text] { host::services().MsgInfo(title, QString::fromLatin1(text)); });
    };
    addHelp(QStringLiteral("Keys"), kKeysHelp);
    addHelp(QStringLiteral("Formats"), kFormatsHelp);
    addHelp(QStringLiteral("Panels"), kPanelsHelp);
    form.setMenuBar(bar);
}

}  // namespace salary::forms
