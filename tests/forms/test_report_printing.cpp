/*
 * Makes reports through the form's Reports dialog and checks them in the print preview and in the
 * text of the saved PDF; the last test also runs the reports of the table through the salary
 * command. A test opens the form, calls openReports(), may pick() a report, and then clicks
 * preview or calls savedPdfText(), which types a file name, saves, and reads the file back with
 * pdftotext. The fixture f is new for a test or data row and takes March 16, 1998 as today, from
 * which the expected days and amounts follow.
 */
#include "forms/paydesk/paydesk_variant.h"
#include "forms/salary/report_printing.h"
#include "reports/report_table.h"
#include "support/form_fixture.h"
#include "support/salary_process.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <map>

using namespace salary;

// The reports from the forms (Ctrl+R): the cost report, the due increases and the
// sheet of the employee shown, in the print preview and saved as PDF.
class TestReportPrinting : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::FormFixture> f;

    forms::ReportsDialog* dialog() const {
        return f->form->window()->findChild<forms::ReportsDialog*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The dialog must be visible when the key call returns, because the helpers below use dialog()
    // without checking it for null.
    void openReports() {
        f->form->window()->activateWindow();
        QTest::keyClick(f->widget<QWidget>("Employee_name"), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(dialog() && dialog()->isVisible());
    }
    void pick(const QString& caption) {
        for (auto* b : dialog()->findChildren<QRadioButton*>())
            if (b->text() == caption)
                QTest::mouseClick(b, Qt::LeftButton);
    }
    // Runs `handle` on the modal dialog the click opens, once it is up.
    static void whenModal(const std::function<void(QWidget*)>& handle) {
        // Has to be queued before the click: the modal dialog runs its own event loop inside that
        // click, and the timer's work is done there. The handler must close the dialog, or the
        // click would not return.
        QTimer::singleShot(0, [handle] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            handle(QApplication::activeModalWidget());
        });
    }
    void clickButton(const char* name) {
        QTest::mouseClick(dialog()->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Save as PDF, the file named in the file dialog as a user types it.
    QString savedPdfText(const QString& file, QString* suggested = nullptr) {
        // The click returns with the file dialog still open, so it can be worked from here without
        // whenModal().
        clickButton("saveReportPdf");
        QFileDialog* files = nullptr;  // an earlier one may wait to be deleted
        for (auto* d : dialog()->findChildren<QFileDialog*>("saveReportFile"))
            files = d->isVisible() ? d : files;
        // The failure is returned as text, so a caller's search for expected words fails and can
        // print it.
        if (!files || !QTest::qWaitForWindowExposed(files))
            return "no file dialog";
        // fileNameEdit and buttonBox are object names inside Qt's own file dialog; a native dialog
        // of the platform would not have them.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        if (suggested)
            *suggested = name->text();
        name->clear();
        QTest::keyClicks(name, file);
        QTest::mouseClick(files->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save),
                          Qt::LeftButton);
        QProcess text;
        text.start("pdftotext", {"-layout", file, "-"});
        if (!text.waitForFinished(30000))
            qWarning("pdftotext did not finish");
        return QString::fromUtf8(text.readAllStandardOutput());
    }

private slots:
    // The expected texts are in American form, such as 3/16/1998 and $13,402.40, so the locale is
    // fixed here and the machine's own has no effect on them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() {
        f = std::make_unique<testing::FormFixture>();
        // Net_Pay1 and Net_Pay2 act as percentages of pay before and after Start_Date. The 119
        // workdays from 1997-10-01 to 1998-03-16 at 110.00 give 13090.00; 73 of them fall before
        // January 11, 1998 at 2 per cent (160.60) and 46 after it at 3 per cent (151.80), together
        // the 312.40 expected below.
        f->data.addEmployee("A ONE", {{"Start_Date", QDate(1998, 1, 11)}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0},
                                      {"DATE_NEXT_step", QDate(1998, 4, 1)}});
        f->data.addHistory("A ONE", QDate(1997, 6, 2), {{"PerDay", 110.0}, {"Fund_Code", "A"}});
        f->data.addPersonal("A ONE", {{"SSN", "123-45-6789"}});
        // Pay starts with the history row of 1998-02-02: 20 workdays in February and 11 in March
        // up to the 16th make 31, and 3 per cent of 3100.00 is 93.00.
        f->data.addEmployee("B TWO", {{"Start_Date", QDate(1998, 1, 11)}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        f->data.addHistory("B TWO", QDate(1998, 2, 2), {{"PerDay", 100.0}, {"Fund_Code", "B"}});
    }
    void cleanup() { f.reset(); }

    void costReportInThePreviewAndAsPdf() {
        f->open();
        openReports();
        // Stays 0 if the handler stops early at a failed check, so the comparison after the click
        // fails too. Capturing it by reference works because the click returns after the preview
        // has been closed.
        int pages = 0;
        whenModal([&pages](QWidget* modal) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            QVERIFY(preview);
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            QTRY_VERIFY(widget->pageCount() > 0);
            pages = widget->pageCount();
            preview->reject();
        });
        clickButton("previewReport");
        QCOMPARE(pages, 1);

        // 13090.00 + 312.40 for A ONE, 31 days at 100.00 + 93.00 for B TWO.
        const QString text = savedPdfText(f->data.dir.filePath("cost.pdf"));
        for (const char* expected : {"Fiscal-year cost", "as of 3/16/1998", "$13,402.40", "$3,193.00", "$16,595.40"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(QString(expected) + " not in\n" + text));
    }

    // The day or the fiscal year the report is made for, and a file name that says so.
    void theDayOrFiscalYearIsChosenAndTheFileNamedAfterIt() {
        f->open();
        openReports();
        auto* day = dialog()->findChild<QDateEdit*>("reportDay");
        auto* year = dialog()->findChild<QSpinBox*>("reportFiscalYear");
        QCOMPARE(day->date(), QDate(1998, 3, 16));
        QCOMPARE(year->value(), 1998);
        // The click gives the box the focus, Ctrl+A makes the typing replace the old year, and Tab
        // ends the edit before the day is read.
        QTest::mouseClick(year, Qt::LeftButton);
        QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(year, "1997");
        QTest::keyClick(year, Qt::Key_Tab);
        QCOMPARE(day->date(), QDate(1997, 9, 30));  // its last day
        QString suggested;
        const QString text = savedPdfText(f->data.dir.filePath("fy1997.pdf"), &suggested);
        QCOMPARE(suggested, QString("cost-by-fund-1997-09-30.pdf"));
        QVERIFY2(text.contains("as of 9/30/1997"), qPrintable(text));
        // A day of the next fiscal year names that year.
        QTest::keyClick(day->window(), Qt::Key_A, Qt::AltModifier);  // "&As of:", into its month section
        QTest::keyClick(day, Qt::Key_Up);                            // October
        // One month up from September 1997 is a day in October, which belongs to the fiscal year
        // begun on 10/1/1997, so 1998.
        QCOMPARE(year->value(), 1998);
        pick("Sheet of the employee shown");
        savedPdfText(f->data.dir.filePath("sheet.pdf"), &suggested);
        // The space in A ONE becomes a hyphen in the file name, and the day is the one now in the
        // dialog.
        QCOMPARE(suggested, QString("sheet-A-ONE-%1.pdf").arg(day->date().toString(Qt::ISODate)));
    }

    // The form takes March 16, 1998 as today: the year to September 30, 1999 is not yet
    // begun, and the report says so. All 261 workdays projected at 3 per cent: 110.00 and
    // 100.00 a day.
    void aFiscalYearNotEndedIsAProjection() {
        f->open();
        openReports();
        auto* year = dialog()->findChild<QSpinBox*>("reportFiscalYear");
        QTest::mouseClick(year, Qt::LeftButton);
        QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(year, "1999");
        QTest::keyClick(year, Qt::Key_Tab);
        // For A ONE, 261 days at 110.00 are 28710.00 and 3 per cent adds 861.30, which makes
        // $29,571.30; for B TWO, 26100.00 plus 783.00 makes $26,883.00.
        const QString text = savedPdfText(f->data.dir.filePath("fy1999.pdf"));
        for (const char* expected : {"Fiscal-year cost projection",
                                     "Projection of fiscal year 10/1/1998 to 9/30/1999: projected 10/1/1998 to 9/30/1999",
                                     "$29,571.30", "$26,883.00"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(QString(expected) + " not in\n" + text));
        QVERIFY2(!text.contains("as of 9/30/1999"), qPrintable(text));
    }

    void dueAndSheetFromTheMaintenanceForm() {
        f->open(forms::maintenanceVariant());
        openReports();
        pick("Due step and grade increases");
        // A ONE has its DATE_NEXT_step on 1998-04-01, 16 days after the form's today, and so is
        // listed.
        QVERIFY(savedPdfText(f->data.dir.filePath("due.pdf")).contains("A ONE"));

        pick("Sheet of the employee shown");
        const QString sheet = savedPdfText(f->data.dir.filePath("sheet.pdf"));
        for (const char* expected : {"Employee record: A ONE", "123-45-6789", "$13,090.00", "$312.40"})
            QVERIFY2(sheet.contains(QLatin1String(expected)), qPrintable(QString(expected) + " not in\n" + sheet));
    }

    void theSheetShowsTheEmployeeWithEditsNotYetStored() {
        f->open(forms::maintenanceVariant());
        auto* position = f->widget<QWidget>("POSITION");
        QVERIFY(position);
        QTest::mouseClick(position, Qt::LeftButton);
        QTest::keyClicks(position, "PAYROLL CLERK");
        openReports();
        pick("Sheet of the employee shown");
        const QString sheet = savedPdfText(f->data.dir.filePath("unstored.pdf"));
        // Ctrl+S was not pressed after the typing, so this text must have come from the form's
        // edited record and not from the store.
        QVERIFY2(sheet.contains("PAYROLL CLERK"), qPrintable(sheet));
        QVERIFY(f->infos.isEmpty());
    }

    // Each report of the table is taken by the command line with each option and
    // output it declares (and refused any other output), told by salary help report
    // and offered by the Reports dialog, where it is made.
    void everyReportOfTheTableIsEverywhere_data() {
        QTest::addColumn<int>("entry");
        // The rows are made from the table, so a report added to it is tested as well. An index is
        // passed because a data column needs a type known to Qt's meta-object system, as int is.
        for (std::size_t i = 0; i < reports::reportTable().size(); ++i)
            QTest::newRow(qPrintable(reports::reportTable()[i].name)) << static_cast<int>(i);
    }
    void everyReportOfTheTableIsEverywhere() {
        QFETCH(int, entry);
        const reports::Report& r = reports::reportTable()[static_cast<std::size_t>(entry)];
        // Values for the options that take one. An option whose usage equals its own name is
        // passed bare; a new option with a value needs an entry here, or the check below fails and
        // names it.
        const std::map<QString, QString> samples = {
            {"--as-of", "1998-03-16"}, {"--by", "org"}, {"--fiscal-year", "1998"}, {"--within", "30"},
            {"--from", "1997-10-01"},  {"--to", "1998-09-30"}, {"--fund", "A"},          {"--program", "P1"},
            {"--org", "O1"}};
        QStringList args = {"report", r.name, "--db", f->data.location};
        if (!r.argument.isEmpty())
            args << "A ONE";
        // The first of each bracket: --as-of | --fiscal-year are one or the other.
        for (const QStringList& group : r.options) {
            const QString& option = group.first();
            args << option;
            if (reports::optionUsage(option) != option) {
                QVERIFY2(samples.count(option), qPrintable("the test has no value to give " + option));
                args << samples.at(option);
            }
        }
        for (const reports::ReportOutput output : reports::kReportOutputs) {
            const QString option = reports::outputOption(output);
            QStringList given = args;
            given << option;
            // Json is given no file; the other outputs get one in the fixture's directory, named
            // after the report and the option without its two dashes.
            if (output != reports::ReportOutput::Json)
                given << f->data.dir.filePath(r.name + "." + option.mid(2));
            const auto run = testing::runSalary(given);
            if (r.writes(output)) {
                QVERIFY2(run.exitCode == 0, qPrintable(given.join(' ') + ": " + run.err));
            } else {
                QCOMPARE(run.exitCode, 2);
                QVERIFY2(run.err.contains(reports::outputFormat(output)), qPrintable(run.err));
            }
        }

        // Each value an option lists in the usage is taken: --by fund|program|org|employee.
        for (const QStringList& group : r.options)
            for (const QString& option : group)
                for (const QString& value : reports::optionUsage(option).section(' ', 1).split('|'))
                    if (value.contains(QRegularExpression("^[a-z]+$"))) {
                        // The usage text after the option is split at the bars, so --by gives
                        // fund, program, org and employee. The pattern lets lower-case words
                        // through and leaves out placeholders of another shape, for which there is
                        // no literal value to try.
                        const QStringList given = {"report", r.name, option, value, "--json", "--db", f->data.location};
                        const auto run = testing::runSalary(r.argument.isEmpty() ? given : given + QStringList{"A ONE"});
                        QVERIFY2(run.exitCode == 0, qPrintable(given.join(' ') + ": " + run.err));
                    }

        const auto help = testing::runSalary({"help", "report"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains("Usage: salary " + r.usage() + "\n" + r.summary + "\n"), qPrintable(help.out));
        // The line break and two spaces tie the match to the start of a help line, so an option
        // merely mentioned within a sentence does not count.
        for (const QStringList& group : r.options)
            for (const QString& option : group)
                QVERIFY2(help.out.contains("\n  " + reports::optionUsage(option)), qPrintable(option));
        QVERIFY(testing::runSalary({"--help"}).out.contains(r.usage()));

        f->open();
        openReports();
        auto* offered = dialog()->findChild<QRadioButton*>("report-" + r.name);
        QVERIFY(offered);
        QCOMPARE(offered->text(), r.caption);
        pick(r.caption);
        QVERIFY(offered->isChecked());
        int pages = 0;
        whenModal([&pages](QWidget* modal) {
            auto* preview = modal->findChild<QPrintPreviewWidget*>();
            QVERIFY(preview);
            QTRY_VERIFY(preview->pageCount() > 0);
            pages = preview->pageCount();
            qobject_cast<QDialog*>(modal)->reject();
        });
        clickButton("previewReport");
        QVERIFY(pages > 0);
        QVERIFY(f->infos.isEmpty());
    }
};

QTEST_MAIN(TestReportPrinting)
#include "test_report_printing.moc"
