/*
 * Builds the form's menu bar from three sources: entries made here, actions the window already
 * owns, and record commands fetched from the host. One test of the user's right to write decides
 * both what the status bar is told and whether the import entries exist. Import, export and record
 * editing are passed on to host functions; printing and the help texts are handled here. The
 * store's location goes through one helper before it reaches the status bar or the About box, so a
 * database password appears in neither.
 */
#include "window_menu.h"

#include "salary_form.h"

#include "host/file_dialogs.h"
#include "host/form_status_bar.h"
#include "host/record_editing.h"
#include "host/services.h"
#include "host/table_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace salary::forms {
namespace {

// The keys are written out by hand, so a changed shortcut has to be changed here too;
// Ctrl+Shift+H, for one, is kChangesShortcut of the Changes command. The literals join without a
// separator, which is why a piece broken in mid-sentence ends in a space. Like the other help
// texts it is read as Latin-1.
const char* const kKeysHelp =
    "Home, Page Up (PgUp), Page Down (PgDown), End: first, previous, next and last employee.\n"
    "Tab and Shift+Tab: next and previous field; in the history, next and previous cell.\n"
    "F6 and Shift+F6: on to the next part of the window: the fields of the panel shown, the panel "
    "tabs, the buttons, the employee list.\n"
    "On the panel tabs: Left and Right go from tab to tab; Space or Enter shows that tab's panel.\n"
    "Esc: gives back what the field held before you typed; a second Esc gives back the whole "
    "record as it was stored.\n"
    "In the maintenance form: Ins inserts an employee, or a salary-history row when the history has "
    "the focus; Ctrl+Del deletes one, after asking; Alt+Backspace or Ctrl+Z undoes the last change, "
    "Ctrl+Shift+Z or Ctrl+Y redoes it.\n"
    "Ctrl+S stores the record shown now; moving to another employee or closing stores it too.\n"
    "Ctrl+F finds an employee by the start of the name; F3 finds the next one.\n"
    "Ctrl+R: reports. Ctrl+G: the salary chart. Ctrl+P: print the window. Ctrl+Shift+H: the changes "
    "made to the employee shown.\n"
    "Alt with the underlined letter opens a menu. F1 and F9 do nothing in the forms.";

// MAINTANENCE is spelled as on the viewing form's button, so that the reader finds the same word
// on the screen.
const char* const kGettingStartedHelp =
    "The list on the left holds every employee; click a name, or use Page Up and Page Down, to show "
    "one. The four tabs below the panels (SUMMARY, PERSONAL, SALARY, CALC) show the employee's "
    "grade and service, personal data, salary history and a pay calculator.\n"
    "MAINTANENCE opens the maintenance form, where you type into the white fields: INSERT adds an "
    "employee (or a history row when the history has the focus), DONE computes the panel's results, "
    "Ctrl+S stores the record.\n"
    "A new store is empty: add employees with INSERT in the maintenance form, or bring in an "
    "office's tables with File > Import.";

// The three date examples are one day, 16 March 1998, typed in three ways.
const char* const kFormatsHelp =
    "Dates are typed month, day and year: 3-16-1998, 3/16/98 or 031698; the history's dates fill "
    "mm/dd/yy.\n"
    "Amounts are typed as figures, with or without the currency sign and group separators of your "
    "locale: 47271.00 or $47,271.00.\n"
    "Text fields take as many characters as they hold; spaces before and after the text are not "
    "stored.";

// The fiscal year's limits are also given in the About text below; the two have to agree.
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
    // The prefix is matched in any letter case. Such a location is parsed as a URL and shown with
    // its user name but without the password; everything else is taken for a file path and gets
    // the platform's separators.
    if (location.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive))
        return QUrl(location).toDisplayString(QUrl::RemovePassword);
    return QDir::toNativeSeparators(location);
}

// Prints the form's page as it looks on the screen. The output file name is looked at only after
// the dialog is accepted, because the user picks it there; a refused name ends the call before the
// painter starts to write to the printer.
void print(SalaryForm& form) {
    QPrinter printer;
    QPrintDialog dialog(&printer, form.window());
    if (dialog.exec() != QDialog::Accepted ||
        host::refusedAsStoreFile(form.cursor().store(), printer.outputFileName(), QStringLiteral("Print")))
        return;
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // The largest size with the page's proportions that fits the paper: a page of 600 by 400 on
    // paper of 3000 by 4000 gives 3000 by 2000. Window and viewport then map page coordinates onto
    // that area, so the widgets draw themselves enlarged without knowing of it.
    const QSize size = form.page()->size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(form.page()->rect());
    form.page()->render(&painter);
}

}  // namespace

void addWindowMenu(SalaryForm& form) {
    model::Store& store = form.cursor().store();
    const QString user = store.actingUser();
    // Both are needed: a store open for writing and a user with the update right. A read-only
    // store answers the question alone, and the user's right is then not asked for.
    const bool mayUpdate = !store.isReadOnly() && store.actingUserMayUpdate();
    form.statusBar()->showStore(storeShown(form.formHost().storeLocation()), user, mayUpdate);

    auto* bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("menuBar"));
    // The office tools are the window's own actions: the menus show them with their keys.
    const auto tool = [&form](const char* name) { return form.window()->findChild<QAction*>(QLatin1String(name)); };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // Import writes to the store, so without the right its entries are left out rather than
    // greyed; export only needs reading and stays.
    if (mayUpdate) {
        file->addAction(QStringLiteral("&Import Paradox tables..."), &form,
                        [&form] { host::importTableFiles(form, host::TableFileFormat::Paradox); });
        file->addAction(QStringLiteral("I&mport CSV files..."), &form, [&form] { host::importTableFiles(form, host::TableFileFormat::Csv); });
    }
    file->addAction(QStringLiteral("&Export Paradox tables..."), &form, [&form] { host::exportTableFiles(form, host::TableFileFormat::Paradox); });
    file->addAction(QStringLiteral("E&xport CSV files..."), &form, [&form] { host::exportTableFiles(form, host::TableFileFormat::Csv); });
    file->addSeparator();
    // The lookup goes by object name and gives null when nothing matches, so the window's actions
    // must exist, under these names, before the menu is built.
    file->addAction(tool("reportsAction"));
    file->addAction(tool("salaryChartAction"));
    file->addAction(QStringLiteral("&Print..."), &form, [&form] { print(form); })->setShortcut(QKeySequence::Print);
    file->addAction(QStringLiteral("&Close"), &form, [&form] { form.Close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // The record commands are the host's actions, with their keys.
    using host::RecordCommand;
    const auto command = [&form](RecordCommand c) { return host::recordAction(form, c); };
    edit->addAction(command(RecordCommand::Undo));
    edit->addAction(command(RecordCommand::Redo));
    edit->addSeparator();
    edit->addAction(command(RecordCommand::StoreRecord));
    edit->addAction(command(RecordCommand::Insert));
    edit->addAction(command(RecordCommand::Delete));
    edit->addSeparator();
    edit->addAction(tool("findAction"));
    edit->addAction(tool("findNextAction"));

    // F1 is the forms' own key: help is reached by the menu.
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    const auto addHelp = [&](const QString& entry, const QString& text) {
        // The ampersand marks the menu's underlined letter and has no place in a title: "&Keys"
        // gives the title "Keys". Title and text are captured by value because the entry is chosen
        // long after this call has returned.
        const QString title = QString(entry).remove(QLatin1Char('&'));
        help->addAction(entry, &form, [title, text] { host::services().MsgInfo(title, text); });
    };
    addHelp(QStringLiteral("&Getting started"), QString::fromLatin1(kGettingStartedHelp));
    addHelp(QStringLiteral("&Keys"), QString::fromLatin1(kKeysHelp));
    addHelp(QStringLiteral("&Formats"), QString::fromLatin1(kFormatsHelp));
    addHelp(QStringLiteral("&Panels"), QString::fromLatin1(kPanelsHelp));
    help->addSeparator();
    // The three values are filled in by one arg call, so a percent sign followed by a digit in the
    // store's location is not taken for another placeholder.
    addHelp(QStringLiteral("&About"),
            QStringLiteral("Salary records %1\nEach employee's pay grade, position, personal data and dated salary "
                           "history, and what the fiscal year (October 1 to September 30) has cost.\nForm %2; "
                           "store %3.")
                .arg(QCoreApplication::applicationVersion(), form.formName(),
                     storeShown(form.formHost().storeLocation())));
    // Help was added last and has to stay so: addChangesCommand puts its Record menu before the
    // bar's last menu. It makes a bar of its own if the window's layout has none, so this bar
    // belongs in place first.
    form.setMenuBar(bar);
}

}  // namespace salary::forms
