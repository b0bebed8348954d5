/*
 * Runs the salary program with --xlsx and checks the workbook it writes, read back by openpyxl in
 * a Python child process that prints the cells as JSON. Before each test, init fills a new store
 * with the one employee E1, whose values could be mistaken for numbers or formulas, and cleanup
 * drops it. The tests compare cells as strings of type, value and number format, then turn to file
 * permissions, overwriting and wrong arguments. Exit code 1 stands for a refused overwrite and 2
 * for wrong arguments.
 */
#include "support/salary_process.h"
#include "support/test_store.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

using namespace salary;

// --xlsx, read back as a spreadsheet reads it (openpyxl): codes and grades stay text
// with their leading zeros, amounts are numbers with two decimals, dates are dates,
// and text a spreadsheet would run as a formula shows as typed, with no guard.
class TestSpreadsheetOutput : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;

    // The store's place goes in through SALARY_DB, so the tests' argument lists carry no --db.
    testing::SalaryRun salary(const QStringList& args) const {
        return testing::runSalary(args, data->dir.path(), {"SALARY_DB=" + data->location, "SALARY_LOCALE=en_US"});
    }

    // Every sheet's cells, by sheet and cell name: "type value format" (types: s text,
    // n number, d date, b logical).
    static QJsonObject cells(const QString& file) {
        // An empty cell is left out, so looking it up later gives an empty string, which matches
        // no expected text. openpyxl returns a date as a datetime, which prints with its time:
        // hence 1998-03-01 00:00:00 in the expected cells.
        static const char* script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({s.title: {c.coordinate: "%s %s %s" % (c.data_type, c.value, c.number_format)
                            for row in s.iter_rows() for c in row if c.value is not None}
                  for s in book.worksheets}))
)";
        QProcess p;
        p.start(SALARY_SYSTEM_PYTHON3, {"-c", script, file});
        // A failure is just a warning here. With no JSON to parse, the result is an empty object
        // and the caller's comparison of cells fails.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private slots:
    void init() {
        data = std::make_unique<testing::TestStore>();
        // As a number the grade 07 would lose its zero. The step date lies 15 days before the
        // report date 1998-03-16, which gives the -15 expected in C4 of the sheet Due.
        data->addEmployee("E1", {{"PAY_GRADE", "07"}, {"PAY_STEP", "1E"}, {"DATE_NEXT_step", QDate(1998, 3, 1)},
                                 {"POSITION", "=HYPERLINK(\"x\")"}});
        data->addPersonal("E1", {{"SSN", "001-02-0003"}, {"DOS", QDate(1998, 12, 31)}});
        // Read as numbers, 1E5 would become 100000 and 0010 would become 10. PerDay leads to the
        // expected cost: 11900 is 119 times 100, and there are 119 weekdays from 1 October 1997 to
        // 16 March 1998, both ends counted.
        data->addHistory("E1", QDate(1997, 6, 2),
                         {{"Salary_History", 30000.5}, {"PerDay", 100.0}, {"Fund_Code", "0"}, {"Program_Code", "1E5"},
                          {"Org_Code", "0010"}, {"Remarks", "-5 days"}});
    }
    void cleanup() { data.reset(); }

    void eachValueKeepsItsKind_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("expected");  // cell=what
        // Permission bits of the written file: 0644 for the two reports, 0600 for the export of
        // the tables.
        QTest::addColumn<int>("mode");
        QTest::newRow("due") << QStringList{"report", "due", "--as-of", "1998-03-16"} << "Due"
                             << QStringList{"A1=s Due step and grade increases General",
                                            "A3=s due General",
                                            "A4=d 1998-03-01 00:00:00 yyyy-mm-dd",
                                            "B4=b True General",
                                            "C4=n -15 General",
                                            "F4=s 0010 General",
                                            "G4=s 0 General",
                                            "H4=s 07 General",
                                            "I4=s 1E General",
                                            "J4=s =HYPERLINK(\"x\") General",
                                            "K4=d 1998-12-31 00:00:00 yyyy-mm-dd",
                                            "L4=n 30000.5 #,##0.00"}
                             << 0644;
        QTest::newRow("cost by org") << QStringList{"report", "cost", "--as-of", "1998-03-16", "--by", "org"} << "Cost"
                                     << QStringList{"A1=s Fiscal-year cost General", "A5=s cost General",
                                                    "B5=d 1998-03-16 00:00:00 yyyy-mm-dd", "G5=s org General",
                                                    "H5=s 0 General", "I5=s 1E5 General", "J5=s 0010 General",
                                                    "L5=n 11900 #,##0.00", "O5=n 11900 #,##0.00"}
                                     << 0644;
        QTest::newRow("tables") << QStringList{"export-csv"} << "SALHIST"
                                << QStringList{"A1=s SALHIST.DB, exported " + QDate::currentDate().toString(Qt::ISODate) +
                                                   " General",
                                               "A2=s NAME General", "B3=d 1997-06-02 00:00:00 yyyy-mm-dd",
                                               "C3=n 30000.5 #,##0.00", "J3=s -5 days General",
                                               "L3=s 0 General", "M3=s 1E5 General", "N3=s 0010 General"}
                                << 0600;
    }
    void eachValueKeepsItsKind() {
        QFETCH(QStringList, args);
        QFETCH(QString, sheet);
        QFETCH(QStringList, expected);
        QFETCH(int, mode);
        const QString file = data->dir.filePath("out.xlsx");
        const auto run = salary(args << "--xlsx" << file);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonObject sheetCells = cells(file).value(sheet).toObject();
        for (const QString& e : expected) {
            // The split is at the first equals sign alone, because the value may hold more of
            // them: J4=s =HYPERLINK("x") General gives the cell J4 and the text s =HYPERLINK("x")
            // General.
            const QString cell = e.section('=', 0, 0), what = e.section('=', 1);
            QCOMPARE(sheetCells.value(cell).toString(), what);
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The write bits of group and others are masked on both sides, so the result does not hang
        // on the umask: a report written as 0664 counts as 0644. An export readable by others, say
        // 0644, still differs from 0600.
        QCOMPARE(static_cast<int>(st.st_mode & 0777) & ~0022, mode & ~0022);
    }

    void theTablesAreASheetEach() {
        const QString file = data->dir.filePath("tables.xlsx");
        QCOMPARE(salary({"export-csv", "--xlsx", file}).exitCode, 0);
        const QJsonObject book = cells(file);
        // A QJsonObject returns its keys sorted, so this checks which sheets there are, not their
        // order in the book.
        QCOMPARE(book.keys(), (QStringList{"SALARY", "SALHIST", "SALPERS"}));
        // Row 1 holds the title and row 2 the field names, so row 3 is the first record.
        QCOMPARE(book.value("SALARY").toObject().value("B3").toString(), QString("s 07 General"));
        QCOMPARE(book.value("SALPERS").toObject().value("B3").toString(), QString("s 001-02-0003 General"));
    }

    // A file already there is replaced only with --force, and a failed run leaves none
    // (the reports' files: test_report_commands).
    void theTablesReplaceAFileOnlyWhenTold() {
        const QStringList args{"export-csv"};
        const QString file = data->dir.filePath("kept.xlsx");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        const auto refused = salary(QStringList(args) << "--xlsx" << file);
        QCOMPARE(refused.exitCode, 1);
        // Still the three bytes written above: the refusal came before the file was touched.
        QCOMPARE(QFileInfo(file).size(), 3);
        QCOMPARE(salary(QStringList(args) << "--xlsx" << file << "--force").exitCode, 0);
        QVERIFY(QFileInfo(file).size() > 3);
        // The pattern also finds hidden files and names with something before or after .xlsx, so a
        // temporary file left by the refused or the forced run would show up here.
        QCOMPARE(QDir(data->dir.path()).entryList({"*.xlsx*"}, QDir::Files | QDir::Hidden), QStringList{"kept.xlsx"});
    }

    void theSheetAndBadArgumentsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        // E1 is in the store, so it is the output form that is refused and not the employee.
        QTest::newRow("sheet") << QStringList{"report", "sheet", "E1", "--xlsx", "s.xlsx"} << "no XLSX form";
        QTest::newRow("two outputs") << QStringList{"report", "due", "--xlsx", "a.xlsx", "--json"} << "exactly one of";
        QTest::newRow("DIR and FILE") << QStringList{"export-csv", "dir", "--xlsx", "a.xlsx"} << "takes no DIR";
        QTest::newRow("no FILE") << QStringList{"export-csv", "--xlsx"} << "--xlsx needs";
    }
    void theSheetAndBadArgumentsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const auto run = salary(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
    }
};

QTEST_MAIN(TestSpreadsheetOutput)
#include "test_spreadsheet_output.moc"
