/*
 * Runs the built salary program as a child process against a throwaway store and checks its exit
 * code, its output and the files it leaves. Each test goes the same way: init fills a new store,
 * helpers add rows to it through the store's own interface, salary or json starts the program with
 * SALARY_DB pointing there, and the result is compared as JSON, CSV or text drawn from a PDF. The
 * tests share data, so rows a test adds must be in the store before it starts the program.
 * Options, refusals, file modes and failed writes are covered beside the figures.
 */
#include "support/small_disk.h"
#include "support/test_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace salary;

// salary report, run as a user runs it, on a small store whose figures are worked
// out by hand: today Monday, March 16, 1998; Start_Date Sunday, January 11, 1998;
// Net_Pay1 2 and Net_Pay2 3. October 1 to January 10 holds 73 workdays, January 11
// to today 46.
class TestReportCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TestStore> data;

    // What one run left behind. exitCode is -1 for a run that crashed, so it cannot be taken for
    // 0, 1 or 2, the codes the tests expect of the program.
    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    // prepare sets up the process before it starts: its umask, its standard output.
    Run salary(const QStringList& args, const std::function<void(QProcess&)>& prepare = {}) const {
        QProcess p;
        // The child inherits the tester's environment with three changes. SALARY_AS_OF is dropped
        // so that a day set in the shell cannot move the reports, SALARY_DB names this test's
        // store, and SALARY_LOCALE settles how dates and money are written, which the PDF tests
        // compare as text, such as 3/16/1998 and $46,191.50.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("SALARY_AS_OF");
        env.insert("SALARY_DB", data->location);
        env.insert("SALARY_LOCALE", "en_US");
        p.setProcessEnvironment(env);
        // Called after the environment is set, so prepare can read it back with processEnvironment
        // and add to it, as costOptionsSetWhatTheReportCovers does. Called earlier, its additions
        // would be overwritten.
        if (prepare)
            prepare(p);
        p.start(SALARY_EXECUTABLE, args);
        if (!p.waitForFinished(120000))
            qWarning("salary did not finish");
        // After a crash exitCode has no meaning, hence the test of exitStatus first. The texts are
        // decoded as UTF-8 whatever the locale of the test.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // The modifier runs in the child between fork and exec, so the mask holds for the program
    // alone and the test's own files keep the usual umask. The mask is captured by value because
    // the modifier is called after underUmask has returned.
    static std::function<void(QProcess&)> underUmask(mode_t mask) {
        return [mask](QProcess& p) { p.setChildProcessModifier([mask] { ::umask(mask); }); };
    }
    // A file that cannot be opened reads as empty, the same as a file with no bytes, so a caller
    // that needs the file to exist compares with bytes it knows.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QVERIFY returns from put alone: a failed write marks the running test as failed, but the
    // caller goes on to its next statement.
    static void put(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    // A failing run prints its error text as a warning and does not stop the test. What comes back
    // is then whatever object the output parses to, empty when it is not JSON, and the caller's
    // own comparisons fail on it.
    QJsonObject json(const QStringList& args) const {
        const Run run = salary(args);
        if (run.exitCode != 0)
            qWarning("%s", qPrintable(run.err));
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }

    // Gives the employee the pay settings the hand-worked figures rest on: 2 per cent before
    // January 11, 1998 and 3 from that day. DOS belongs to the personal row, which is written only
    // when a date is given, so the others have no personal row from here.
    void addEmployee(const QString& name, const QDate& dos = {}) {
        data->addEmployee(name, {{"Start_Date", QDate(1998, 1, 11)}, {"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}});
        if (dos.isValid())
            data->addPersonal(name, {{"DOS", dos}});
    }
    // Adds one history row. A null perDay with an award makes an award row, and an empty code is
    // stored as null rather than as an empty string, which is how E6 gets its blank codes.
    void addRow(const QString& name, const QDate& date, const QVariant& perDay, const QVariant& award,
                const QString& fund, const QString& program, const QString& org) {
        data->addHistory(name, date,
                         {{"PerDay", perDay}, {"Award_Amount", award}, {"Fund_Code", fund.isEmpty() ? QVariant() : fund},
                          {"Program_Code", program.isEmpty() ? QVariant() : program},
                          {"Org_Code", org.isEmpty() ? QVariant() : org}});
    }

    // The sum of TotalPay + TotalNet over the employees recompute computed them for.
    double recomputedTotal(const QString& asOf) const {
        // The pair is set against the cost report's total, which includes awards. A value that is
        // missing or null reads as 0, so an employee without computed results adds nothing to the
        // sum.
        const QJsonObject doc = json({"recompute", "--as-of", asOf, "--json"});
        double sum = 0;
        for (const QJsonValue& e : doc.value("employees").toArray())
            sum += e.toObject().value("TotalPay").toDouble() + e.toObject().value("TotalNet").toDouble();
        return sum;
    }

    // The text of a PDF, read back as a reader would see it.
    static QString pdfText(const QString& file) {
        QProcess text;
        // The option -layout keeps the words of a printed line together on one line of text, and
        // the final "-" sends the text to standard output. If the tool does not start, the result
        // is empty after the warning, and the searches for expected text fail.
        text.start("pdftotext", {"-layout", file, "-"});
        if (!text.waitForFinished(30000))
            qWarning("pdftotext did not finish");
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    // Turns each line of a JSON cost report into one string, so a whole table can be compared at
    // once and a mismatch prints readably. Amounts are written to two decimals, which keeps binary
    // fractions out of the comparison.
    static QStringList lineTexts(const QJsonObject& report) {
        QStringList texts;
        for (const QJsonValue& v : report.value("lines").toArray()) {
            const QJsonObject l = v.toObject();
            QStringList codes;
            // Only the codes a line carries are joined, so the text shows its level: a subtotal
            // with Fund_Code A and Program_Code P1 starts "subtotal A/P1:", while the grand total,
            // with no codes, starts "total :". A row whose only code is blank likewise starts "row
            // :".
            for (const char* c : {"Fund_Code", "Program_Code", "Org_Code", "NAME"})
                if (l.contains(QLatin1String(c)))
                    codes << l.value(QLatin1String(c)).toString();
            texts << QStringLiteral("%1 %2: %3 + %4 + %5 = %6")
                         .arg(l.value("line").toString(), codes.join('/'))
                         .arg(l.value("salary").toDouble(), 0, 'f', 2)
                         .arg(l.value("net").toDouble(), 0, 'f', 2)
                         .arg(l.value("award").toDouble(), 0, 'f', 2)
                         .arg(l.value("total").toDouble(), 0, 'f', 2);
        }
        return texts;
    }

private slots:
    // QtTest calls init before each test function and again before each of its data rows, so no
    // test sees rows or changes left by another. The employees below are in the store for every
    // test, and changing one of them changes the expected figures throughout.
    void init() {
        data = std::make_unique<testing::TestStore>();
        const QVariant none;
        // Paid across the fiscal-year start: 119 days at 110.00, 13090.00, net 146.00 +
        // 166.40 ... and an award in the year. The award row carries the rate on.
        addEmployee("E1 across the year start");
        // The rate dates from June, before the fiscal year, and is in force when the year opens on
        // October 1. The award row of November 3 has the same codes, so pay and award meet in one
        // report row: 13090.00 + 312.40 + 500.00 = 13902.40.
        addRow("E1 across the year start", QDate(1997, 6, 2), 110.0, none, "A", "P1", "O1");
        addRow("E1 across the year start", QDate(1997, 11, 3), none, 500.0, "A", "P1", "O1");
        // A rate change inside the year, paid from another fund: 88 days at 100.00
        // (73 at 2 per cent, 15 at 3), then 31 days at 120.00.
        addEmployee("E2 raised in February");
        // Net for the first rate is 73 x 2.00 + 15 x 3.00 = 146.00 + 45.00 = 191.00. The second
        // rate falls wholly after January 11: 31 x 120.00 = 3720.00, and 3 per cent of that is
        // 111.60.
        addRow("E2 raised in February", QDate(1997, 6, 2), 100.0, none, "A", "P1", "O2");
        addRow("E2 raised in February", QDate(1998, 2, 2), 120.0, none, "B", "P2", "O3");
        // An award dated before the year pays nothing; its row carries the rate of 50.00
        // into the year: 119 days.
        addEmployee("E3 award before the year");
        addRow("E3 award before the year", QDate(1997, 6, 2), 50.0, none, "A", "P1", "O1");
        // From its date on this row is the one in force, so the year's pay is charged to its
        // codes: 119 x 50.00 = 5950.00 goes to fund C and none of it to A. Net is 73 x 1.00 + 46 x
        // 1.50 = 142.00.
        addRow("E3 award before the year", QDate(1997, 8, 1), none, 300.0, "C", "P9", "O9");
        // Separated on February 27: 108 days at 110.00, 11880.00, net 276.10.
        addEmployee("E4 separated", QDate(1998, 2, 27));
        // The day of separation is itself paid: 73 workdays to January 10 and 35 from there
        // through February 27 make 108. Net is 73 x 2.20 + 35 x 3.30 = 160.60 + 115.50 = 276.10.
        addRow("E4 separated", QDate(1997, 6, 2), 110.0, none, "A", "P1", "O1");
        // Without history: nothing.
        addEmployee("E5 without history");
        // Blank codes: 119 days at 10.00.
        addEmployee("E6 blank codes");
        // 119 x 10.00 = 1190.00, and net is 73 x 0.20 + 46 x 0.30 = 14.60 + 13.80 = 28.40. These
        // amounts appear on a line of their own under the blank fund.
        addRow("E6 blank codes", QDate(1997, 6, 2), 10.0, none, "", "", "");
    }
    // QtTest calls this after each test and data row, failed ones included, so the store is let go
    // before init makes the next.
    void cleanup() { data.reset(); }

    void costByFundMatchesTheHandComputedTable() {
        const QJsonObject report = json({"report", "cost", "--as-of", "1998-03-16", "--json"});
        QCOMPARE(report.value("fiscal_start").toString(), QString("1997-10-01"));
        // E5 is counted though it has no history and adds to no line; the count is of employees
        // read, not of employees paid.
        QCOMPARE(report.value("employees").toInt(), 6);
        // Fund A gathers E1, the first part of E2, and E4: 13090.00 + 8800.00 + 11880.00 =
        // 33770.00 in salary and 312.40 + 191.00 + 276.10 = 779.50 in net. The whole list is
        // compared, so order counts too: the blank fund comes first and the total last.
        QCOMPARE(lineTexts(report), (QStringList{
                                        "row : 1190.00 + 28.40 + 0.00 = 1218.40",
                                        "row A: 33770.00 + 779.50 + 500.00 = 35049.50",
                                        "row B: 3720.00 + 111.60 + 0.00 = 3831.60",
                                        "row C: 5950.00 + 142.00 + 0.00 = 6092.00",
                                        "total : 44630.00 + 1061.50 + 500.00 = 46191.50",
                                    }));
    }

    void costByEmployeeSplitsAnEmployeeAcrossFunds() {
        const QJsonObject report = json({"report", "cost", "--as-of", "1998-03-16", "--by", "employee", "--json"});
        const QStringList lines = lineTexts(report);
        // E2 must appear twice, under A/P1/O2 and B/P2/O3, since its February row changed the
        // codes. The subtotals are checked at each depth of A: org O1 is E1 + E4, 13090.00 +
        // 11880.00 = 24970.00, and E2's 8800.00 joins at program level to give 33770.00.
        for (const QString& expected : {
                 QStringLiteral("row A/P1/O1/E1 across the year start: 13090.00 + 312.40 + 500.00 = 13902.40"),
                 QStringLiteral("row A/P1/O1/E4 separated: 11880.00 + 276.10 + 0.00 = 12156.10"),
                 QStringLiteral("subtotal A/P1/O1: 24970.00 + 588.50 + 500.00 = 26058.50"),
                 QStringLiteral("row A/P1/O2/E2 raised in February: 8800.00 + 191.00 + 0.00 = 8991.00"),
                 QStringLiteral("subtotal A/P1: 33770.00 + 779.50 + 500.00 = 35049.50"),
                 QStringLiteral("subtotal A: 33770.00 + 779.50 + 500.00 = 35049.50"),
                 QStringLiteral("row B/P2/O3/E2 raised in February: 3720.00 + 111.60 + 0.00 = 3831.60"),
                 QStringLiteral("row C/P9/O9/E3 award before the year: 5950.00 + 142.00 + 0.00 = 6092.00"),
             })
            QVERIFY2(lines.contains(expected), qPrintable(expected + "\nin\n" + lines.join('\n')));
        QVERIFY(!lines.join('\n').contains("E5"));
        // E3's pay in the year belongs to its award row, so a line for its first row would show
        // only zeros. Such lines are left out.
        QVERIFY(!lines.join('\n').contains("A/P1/O1/E3"));  // its first row pays nothing in the year
        QCOMPARE(lines.last(), QString("total : 44630.00 + 1061.50 + 500.00 = 46191.50"));
    }

    // reportDay is how the cost report is told its day and asOf is the same day as recompute takes
    // it. A fiscal year has the number of the calendar year it ends in, so 1997 stands for
    // September 30, 1997.
    void theGrandTotalIsTheSumOfTheRecomputedTotals_data() {
        QTest::addColumn<QStringList>("reportDay");
        QTest::addColumn<QString>("asOf");
        QTest::newRow("today") << QStringList{"--as-of", "1998-03-16"} << "1998-03-16";
        QTest::newRow("before Start_Date") << QStringList{"--as-of", "1997-12-15"} << "1997-12-15";
        QTest::newRow("fiscal year 1997") << QStringList{"--fiscal-year", "1997"} << "1997-09-30";
        QTest::newRow("fiscal year 1998") << QStringList{"--fiscal-year", "1998"} << "1998-09-30";
    }
    void theGrandTotalIsTheSumOfTheRecomputedTotals() {
        QFETCH(QStringList, reportDay);
        QFETCH(QString, asOf);
        // Add the rates of a few more cases: rounding of rates in mills, a raise to come.
        addEmployee("E7 rate in mills");
        addRow("E7 rate in mills", QDate(1997, 6, 2), 110.456, QVariant(), "A", "P1", "O1");
        // On the first three days tried this row lies in the future and must count for nothing.
        // Only the full fiscal year 1998, which runs to September 30, takes in the new rate and
        // the award of 20.01.
        addRow("E7 rate in mills", QDate(1998, 7, 1), 130.0, 20.01, "A", "P1", "O1");
        // The depth only groups the same amounts, so the total must not move with it. A code or
        // name lost in grouping would show up as a difference here.
        for (const char* by : {"fund", "org", "employee"}) {
            const QJsonObject report = json(QStringList{"report", "cost", "--by", by, "--json"} + reportDay);
            QCOMPARE(report.value("as_of").toString(), asOf);
            const double total = report.value("total").toObject().value("total").toDouble();
            // Both sums are rounded to whole cents before they are compared, because adding many
            // doubles can leave them apart in the last binary digits though the money is equal.
            QCOMPARE(std::llround(total * 100), std::llround(recomputedTotal(asOf) * 100));
        }
    }

    void costCsvHasOneHeaderPerTableAndOneRecordPerLine() {
        const QString file = data->dir.filePath("cost.csv");
        const Run run = salary({"report", "cost", "--as-of", "1998-03-16", "--by", "program", "--csv", file});
        QCOMPARE(run.exitCode, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An empty line parts the two tables, the cost lines and the reconciliation. Splitting
        // there also takes the line end off the first table, so its last record is the total,
        // while the second keeps its final line end and needs SkipEmptyParts below.
        const QStringList tables = QString::fromUtf8(f.readAll()).split("\r\n\r\n");
        QCOMPARE(tables.size(), 2);
        const QStringList lines = tables[0].split("\r\n");
        // The five fields that open each record of the cost table: report, day, fiscal year, first
        // day and last day. They are repeated on each line, so a record can be read without its
        // neighbours.
        const QString of = "cost,1998-03-16,1998,1997-10-01,1998-03-16,";
        QCOMPARE(lines.first(), QString("report,day,fiscal_year,from,to,line,level,Fund_Code,Program_Code,Org_Code,NAME,"
                                        "salary,net,award,total"));
        // Columns below the line's level stay empty but keep their commas: a program row has no
        // Org_Code or NAME, and a fund subtotal lacks the program as well.
        QVERIFY(lines.contains(of + "row,program,A,P1,,,33770.00,779.50,500.00,35049.50"));
        QVERIFY(lines.contains(of + "subtotal,fund,A,,,,33770.00,779.50,500.00,35049.50"));
        QCOMPARE(lines.last(), of + "total,all,,,,,44630.00,1061.50,500.00,46191.50");
        const QStringList recon = tables[1].split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(recon.first(), QString("report,day,fiscal_year,level,item,NAME,count,amount,stored,computed"));
        // The reconciliation fills only the column an item needs: a count for employees_read, an
        // amount for grand_total. E5, absent from the cost lines, is named here with 0.00, so an
        // employee who costs nothing is still accounted for.
        QVERIFY(recon.contains("cost,1998-03-16,1998,office,employees_read,,6,,,"));
        QVERIFY(recon.contains("cost,1998-03-16,1998,office,grand_total,,,46191.50,,"));
        QVERIFY(recon.contains("cost,1998-03-16,1998,employee,without_history,E5 without history,,0.00,,"));
    }

    void costPdfCarriesTheTotals() {
        const QString file = data->dir.filePath("cost.pdf");
        const Run run = salary({"report", "cost", "--as-of", "1998-03-16", "--by", "org", "--pdf", file});
        QCOMPARE(run.exitCode, 0);
        const QString pages = pdfText(file);
        // Dates and money follow the en_US locale that salary sets for the child. A blank code is
        // printed as "(blank)", unlike in the CSV, where the field is empty.
        for (const char* expected : {"Fiscal-year cost", "Fiscal year 10/1/1997 to 9/30/1998, as of 3/16/1998",
                                     "$46,191.50", "$1,061.50", "A total", "(blank)", "Page 1 of 1"})
            QVERIFY2(pages.contains(QLatin1String(expected)), qPrintable(QString(expected) + " not in\n" + pages));
    }

    // Each option of the cost report sets what it covers; a year not yet ended is a
    // projection whichever way it is asked for.
    void costOptionsSetWhatTheReportCovers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("today");  // SALARY_AS_OF, when set
        QTest::addColumn<QString>("expected");  // report, as_of, from, to, parts, compared
        // An explicit --as-of in mid-year gives the cost to that day and no projection. With
        // --projection the report runs on to September 30 and has two parts, the days up to the
        // day and the days after it.
        QTest::newRow("year to the day") << QStringList{"--as-of", "1998-03-16"} << ""
                                         << "cost 1998-03-16 1997-10-01..1998-03-16 0 -";
        QTest::newRow("projection") << QStringList{"--as-of", "1998-03-16", "--projection"} << ""
                                    << "cost projection 1998-03-16 1997-10-01..1998-09-30 2 -";
        // The rows with --fiscal-year set today, because whether that year has ended depends on
        // the current day. Left to the clock, the same arguments could give a projection or a
        // plain report.
        QTest::newRow("year not ended") << QStringList{"--fiscal-year", "1998"} << "1998-03-16"
                                        << "cost projection 1998-03-16 1997-10-01..1998-09-30 2 -";
        // On January 2, 2027 the fiscal year 2028 is still to begin on October 1, 2027, so the day
        // lies before the first day covered. The report still has its two parts.
        QTest::newRow("year not begun") << QStringList{"--fiscal-year", "2028"} << "2027-01-02"
                                        << "cost projection 2027-01-02 2027-10-01..2028-09-30 2 -";
        QTest::newRow("ended year by month") << QStringList{"--fiscal-year", "1998", "--by-month"} << "2027-01-02"
                                             << "cost 1998-09-30 1997-10-01..1998-09-30 12 -";
        // The comparison takes the same days one year earlier: November 1, 1997 to January 31,
        // 1998 is set against November 1, 1996 to January 31, 1997.
        QTest::newRow("some days, compared") << QStringList{"--from", "1997-11-01", "--to", "1998-01-31", "--compare"}
                                             << "" << "cost 1998-01-31 1997-11-01..1998-01-31 0 1996-11-01..1997-01-31";
    }
    void costOptionsSetWhatTheReportCovers() {
        QFETCH(QStringList, args);
        QFETCH(QString, today);
        QFETCH(QString, expected);
        const Run run = salary(QStringList{"report", "cost", "--json"} + args, [&today](QProcess& p) {
            if (today.isEmpty())
                return;
            // The environment is read back and extended, not built anew; otherwise SALARY_DB would
            // be lost and the program would not open this test's store.
            QProcessEnvironment env = p.processEnvironment();
            env.insert("SALARY_AS_OF", today);
            p.setProcessEnvironment(env);
        });
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonObject r = QJsonDocument::fromJson(run.out.toUtf8()).object();
        const QJsonObject previous = r.value("previous").toObject();
        // Puts what the report covers into one string in the order of the expected column. A "-"
        // stands for no comparison, and the number before it is 0 when the report is not divided
        // into parts.
        QCOMPARE(QStringLiteral("%1 %2 %3..%4 %5 %6")
                     .arg(r.value("report").toString(), r.value("as_of").toString(), r.value("from").toString(),
                          r.value("to").toString())
                     .arg(r.value("parts").toArray().size())
                     .arg(previous.isEmpty() ? QStringLiteral("-")
                                             : previous.value("from").toString() + ".." + previous.value("to").toString()),
                 expected);
        QCOMPARE(r.value("projection").toBool(), expected.startsWith("cost projection"));
    }

    void costProjectionSaysSoOnEveryPage() {
        const QString file = data->dir.filePath("projection.pdf");
        // Enough employees for more than one page.
        for (int i = 0; i < 60; ++i) {
            addEmployee(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
            addRow(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QDate(1997, 6, 2), 100.0, QVariant(), "A",
                   "P1", "O1");
        }
        const Run run = salary({"report", "cost", "--as-of", "1998-03-16", "--projection", "--by", "employee", "--pdf", file});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString pages = pdfText(file);
        // The footers give the number of pages. The title and the notice must each occur exactly
        // that many times, so a page without them, or one that has them twice, fails the test.
        const qsizetype count = pages.count(QRegularExpression("Page \\d+ of \\d+"));
        QVERIFY(count > 1);
        QCOMPARE(pages.count("Fiscal-year cost projection"), count);
        QCOMPARE(pages.count("Projection of fiscal year 10/1/1997 to 9/30/1998: cost 10/1/1997 to 3/16/1998, projected "
                             "3/17/1998 to 9/30/1998"),
                 count);
        for (const char* expected : {"Reconciliation", "Control total", "E5 without history", "Projected"})
            QVERIFY2(pages.contains(QLatin1String(expected)), qPrintable(QString(expected) + " not in\n" + pages));
    }

    void dueListsPastAndComingIncreasesByOrgAndDate() {
        // An invalid date is stored as null, so {} means that no such increase is planned. Grade,
        // step and position are the same for all, and only the dates tell the cases apart.
        const auto add = [this](const QString& name, const QDate& step, const QDate& grade, const QDate& dos = {}) {
            data->addEmployee(name, {{"DATE_NEXT_step", step.isValid() ? QVariant(step) : QVariant()},
                                     {"Date_next_grade", grade.isValid() ? QVariant(grade) : QVariant()},
                                     {"PAY_GRADE", "07"}, {"PAY_STEP", "3"}, {"POSITION", "CLERK"}});
            if (dos.isValid())
                data->addPersonal(name, {{"DOS", dos}});
        };
        add("D1 past due for years", QDate(1990, 1, 5), {});
        add("D2 due today", QDate(1998, 3, 16), {});
        // The window is 90 days when --within is not given: from March 16 that is 15 + 30 + 31 +
        // 14 days, to June 14. The grade increase falls on the last day and is listed; the step
        // increase one day later is not.
        add("D3 last day and beyond", QDate(1998, 6, 15), QDate(1998, 6, 14));
        // One employee with two increases gets two lines, here on either side of the day: the
        // grade 15 days past due and the step 16 days ahead.
        add("D4 both", QDate(1998, 4, 1), QDate(1998, 3, 1));
        add("D5 blank dates", {}, {});
        // D6 and D7 stand on either side of the separation rule: an employee whose DOS is before
        // the day is left out, one who leaves on the day itself is still listed, with the DOS
        // shown.
        add("D6 separated yesterday", QDate(1998, 4, 1), {}, QDate(1998, 3, 15));
        add("D7 separated today", QDate(1998, 5, 1), {}, QDate(1998, 3, 16));
        add("D8 leaving later", QDate(1998, 4, 10), {}, QDate(1998, 12, 31));
        // The org, fund and rate are the history row's in force on the day, not a later one's.
        data->addHistory("D4 both", QDate(1997, 6, 2), {{"Salary_History", 30000.0}, {"Fund_Code", "A"}, {"Org_Code", "0010"}});
        // Dated one day after the report's day. If it were used, D4's lines would show org 0020,
        // fund B and 31000.00.
        data->addHistory("D4 both", QDate(1998, 3, 17), {{"Salary_History", 31000.0}, {"Fund_Code", "B"}, {"Org_Code", "0020"}});
        data->addHistory("D8 leaving later", QDate(1997, 1, 6), {{"Salary_History", 25000.5}, {"Fund_Code", "A"}, {"Org_Code", "0010"}});
        // An award row carries the rate before it on, under its own codes.
        data->addHistory("D8 leaving later", QDate(1998, 1, 5), {{"Award_Amount", 100.0}, {"Fund_Code", "C"}, {"Org_Code", "0030"}});

        // Runs the due report with more options and gives one string per line. The employees from
        // init do not appear, as they have no increase dates.
        const auto lines = [this](const QStringList& more) {
            QStringList texts;
            const QJsonObject report = json(QStringList{"report", "due", "--as-of", "1998-03-16", "--json"} + more);
            for (const QJsonValue& v : report.value("lines").toArray()) {
                const QJsonObject l = v.toObject();
                // isNull is true only for a key that is present and null; a missing key would read
                // as "priced" or print a rate of 0.00. The expected texts therefore also check
                // that the report writes its unknown amounts as nulls.
                texts << QStringLiteral("%1 %2 %3 %4%5 [%6 %7 %8 %9 %10]")
                             .arg(l.value("due").toString(), l.value("increase").toString(), l.value("NAME").toString(),
                                  QString::number(l.value("days").toInt()),
                                  l.value("past_due").toBool() ? " past due" : "", l.value("Org_Code").toString(),
                                  l.value("Fund_Code").toString(), l.value("DOS").toString(),
                                  l.value("rate").isNull() ? "-" : QString::number(l.value("rate").toDouble(), 'f', 2))
                             .arg(l.value("rate_after").isNull() && l.value("increase_cost").isNull() ? "unpriced" : "priced");
            }
            return texts;
        };
        // Lines are ordered by org first, blank before 0010 before 0030, and by date within it, so
        // March 1 comes after June 14. Days are counted from March 16 and are negative when past:
        // January 5, 1990 is 2992 days back.
        QCOMPARE(lines({}), (QStringList{
                                "1990-01-05 step D1 past due for years -2992 past due [   - unpriced]",
                                "1998-03-16 step D2 due today 0 [   - unpriced]",
                                "1998-05-01 step D7 separated today 46 [  1998-03-16 - unpriced]",
                                "1998-06-14 grade D3 last day and beyond 90 [   - unpriced]",
                                "1998-03-01 grade D4 both -15 past due [0010 A  30000.00 unpriced]",
                                "1998-04-01 step D4 both 16 [0010 A  30000.00 unpriced]",
                                "1998-04-10 step D8 leaving later 25 [0030 C 1998-12-31 25000.50 unpriced]",
                            }));
        // The window limits only what is to come. With 0 days the increase due today stays, and so
        // do those past due, however old.
        QCOMPARE(lines({"--within", "0"}), (QStringList{
                                               "1990-01-05 step D1 past due for years -2992 past due [   - unpriced]",
                                               "1998-03-16 step D2 due today 0 [   - unpriced]",
                                               "1998-03-01 grade D4 both -15 past due [0010 A  30000.00 unpriced]",
                                           }));

        const QString csv = data->dir.filePath("due.csv");
        QCOMPARE(salary({"report", "due", "--as-of", "1998-03-16", "--csv", csv}).exitCode, 0);
        const QStringList records = QString::fromUtf8(contents(csv)).split("\r\n");
        QCOMPARE(records.value(0), QString("due,past_due,days,increase,NAME,Org_Code,Fund_Code,PAY_GRADE,PAY_STEP,"
                                           "POSITION,DOS,rate,rate_after,increase_cost"));
        // The day count is negative in the CSV as in the JSON, with past_due spelled out beside
        // it. The empty fields are the DOS and, at the end, the two amounts that are not priced.
        QVERIFY2(records.contains("1998-03-01,true,-15,grade,D4 both,0010,A,07,3,CLERK,,30000.00,,"), qPrintable(records.join('\n')));

        const QString file = data->dir.filePath("due.pdf");
        QCOMPARE(salary({"report", "due", "--as-of", "1998-03-16", "--pdf", file}).exitCode, 0);
        const QString pages = pdfText(file);
        for (const char* expected : {"Due step and grade increases", "As of 3/16/1998, to 6/14/1998", "Org (blank)",
                                     "Org 0010", "1/5/1990", "overdue 2,992 days", "overdue 15 days", "in 16 days",
                                     "due today", "D1 past due for years", "$30,000.00", "12/31/1998", "Cost to Sep 30",
                                     "Page 1 of 1"})
            QVERIFY2(pages.contains(QLatin1String(expected)), qPrintable(QString(expected) + " not in\n" + pages));
        QVERIFY(!pages.contains("D6 separated"));
        // In print the sign becomes a word: -15 is written "overdue 15 days". This catches a
        // negative number that slips through in either wording.
        QVERIFY(!pages.contains(QRegularExpression("overdue -|-\\d+ days")));
    }

    void sheetComputesAsOfTheDayAndMasksPersonalValues() {
        const QString name = "E2 raised in February";
        data->addPersonal(name, {{"SSN", "123-45-6789"}, {"DOB", QDate(1960, 5, 4)}, {"EOD", QDate(1990, 6, 15)},
                                 {"CITY", "SPRINGFIELD"}, {"PHONE", "703-555-0100"}, {"REASON", "none"}});
        // Stale results, from before the raise: the sheet does not show them.
        auto stale = *data->store->employeeNamed(name);
        // apply is given the row as it was read together with the changed one. The totals 1.00 and
        // 2.00 are far from the true ones, so a sheet that printed stored results instead of
        // computing them would fail below.
        auto changed = stale;
        changed.setValue("TotalPay", 1.0);
        changed.setValue("TotalNet", 2.0);
        QVERIFY(data->store->apply({{model::RowChange::Kind::Update, stale, changed}}).ok());

        const QJsonObject sheet = json({"report", "sheet", name, "--as-of", "1998-03-16", "--json"});
        const QJsonObject results = sheet.value("salary").toObject();
        QCOMPARE(results.value("TotalPay").toDouble(), 12520.0);  // 8800.00 + 3720.00
        QCOMPARE(results.value("TotalNet").toDouble(), 302.6);    // 191.00 + 111.60
        QCOMPARE(results.value("WorkYear").toDouble(), 7.0);
        const QJsonArray history = sheet.value("history").toArray();
        QCOMPARE(history.size(), 2);
        // The second row is the February raise: 3720.00 + 111.60 = 3831.60. With the first row's
        // 8991.00 this makes the 12822.60 the PDF shows as the sum.
        QCOMPARE(history[1].toObject().value("paid_in_year").toObject().value("total").toDouble(), 3831.6);
        QCOMPARE(history[1].toObject().value("Fund_Code").toString(), QString("B"));
        QCOMPARE(sheet.value("personal_values_masked").toBool(), false);
        QCOMPARE(sheet.value("personal").toObject().value("SSN").toString(), QString("123-45-6789"));

        const QString holder = data->dir.filePath("holder.pdf");
        QCOMPARE(salary({"report", "sheet", name, "--as-of", "1998-03-16", "--pdf", holder}).exitCode, 0);
        const QString holderPages = pdfText(holder);
        // Each history row with what it paid in the year: salary, net increase, award, their sum.
        for (const char* expected : {"Employee record: E2 raised in February", "123-45-6789", "SPRINGFIELD",
                                     "$12,520.00", "$302.60", "$12,822.60", "Computed as of 3/16/1998",
                                     "$8,800.00", "$191.00", "$3,720.00", "$111.60", "$3,831.60"})
            QVERIFY2(holderPages.contains(QLatin1String(expected)), qPrintable(QString(expected) + " not in\n" + holderPages));

        // Restricted, and without the update right: the personal values are masked; the rest is shown.
        QString error;
        bool restricted = false;
        // The restriction and the revoke must both be done before the next run. The child runs as
        // the same system user as the test, so taking the right from currentOsUser takes it from
        // the program started below.
        QVERIFY(data->store->changePersonalReaders(model::PersonalChange::Restrict, {}, &restricted, &error));
        QVERIFY(data->store->grant("boss", &error));
        QVERIFY(data->store->revoke(model::Store::currentOsUser(), &error));
        const QJsonObject maskedSheet = json({"report", "sheet", name, "--as-of", "1998-03-16", "--json"});
        QCOMPARE(maskedSheet.value("personal_values_masked").toBool(), true);
        const QJsonObject personal = maskedSheet.value("personal").toObject();
        for (const char* field : {"SSN", "DOB", "CITY", "PHONE"})
            QCOMPARE(personal.value(QLatin1String(field)).toString(), QString("****"));
        // ADDRESS1 was never filled in, yet it reads the same as a masked value.
        QCOMPARE(personal.value("ADDRESS1").toString(), QString("****"));  // withheld: not even whether blank
        // EOD and REASON sit in the same personal row but are not among the masked fields, so they
        // come through as stored.
        QCOMPARE(personal.value("EOD").toString(), QString("1990-06-15"));
        QCOMPARE(personal.value("REASON").toString(), QString("none"));

        const QString clerk = data->dir.filePath("clerk.pdf");
        QCOMPARE(salary({"report", "sheet", name, "--as-of", "1998-03-16", "--pdf", clerk}).exitCode, 0);
        const QString clerkPages = pdfText(clerk);
        QVERIFY(clerkPages.contains("Personal values are masked"));
        QVERIFY(clerkPages.contains("$12,822.60"));
        // The values themselves are searched for, the birth date in the form the PDF would print
        // it, so a value that leaked anywhere in the text is found, not only in its own field.
        for (const char* hidden : {"123-45-6789", "SPRINGFIELD", "703-555-0100", "5/4/1960"})
            QVERIFY2(!clerkPages.contains(QLatin1String(hidden)), hidden);
    }

    void sheetOfAnUnknownEmployeeSaysSo() {
        const Run run = salary({"report", "sheet", "NOBODY", "--json"});
        // A name that is not in the store is a failure of the run, code 1; arguments that are
        // malformed give 2, as in badArgumentsAreRefused. Standard output stays empty, so a script
        // reading JSON gets no half answer.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("There is no employee named \"NOBODY\"."));
        QCOMPARE(run.out, QString());
    }

    // A report too big for the disk is not there at all, nor is its temporary file,
    // and the command says why in the system's words.
    void aReportThatDoesNotFitLeavesNoFile_data() {
        QTest::addColumn<QStringList>("args");
        // Each list ends with the option that takes the output file, because the test appends the
        // path as the last argument.
        QTest::newRow("cost CSV") << QStringList{"report", "cost", "--by", "employee", "--csv"};
        QTest::newRow("cost PDF") << QStringList{"report", "cost", "--pdf"};
        QTest::newRow("cost spreadsheet") << QStringList{"report", "cost", "--by", "employee", "--xlsx"};
        QTest::newRow("sheet PDF") << QStringList{"report", "sheet", "E1 across the year start", "--pdf"};
    }
    void aReportThatDoesNotFitLeavesNoFile() {
        QFETCH(QStringList, args);
        testing::SmallDisk disk;
        // Where the small disk cannot be set up the test is skipped with the reason, not failed.
        if (!disk.available())
            QSKIP(qPrintable(disk.why()));
        // Some 7 KiB of CSV, more than the disk's last page.
        for (int i = 0; i < 100; ++i) {
            const QString name = QStringLiteral("E%1 of a long name").arg(i, 3, 10, QLatin1Char('0'));
            addEmployee(name);
            addRow(name, QDate(1997, 6, 2), 100.0, QVariant(), "A", "P1", "O1");
        }
        // The day goes in right after "report", before the report's name, which leaves the output
        // option at the end for the path that follows.
        args.insert(1, "--as-of");
        args.insert(2, "1998-03-16");
        const Run run = salary(args << QDir(disk.path()).filePath("report"));
        QCOMPARE(run.exitCode, 1);
        // The words for ENOSPC are taken from the system here too, so the test does not depend on
        // how a platform phrases them.
        QVERIFY2(run.err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(run.err));
        QCOMPARE(disk.leftOver(), QStringList());
    }

    // A report never replaces a file unasked and never writes through a link: with
    // --force a link is replaced itself, and what it pointed to stays as it was.
    void aReportReplacesOnlyWhenToldAndNeverThroughALink_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QByteArray>("starts");
        const std::map<QString, QByteArray> starts = {{"--csv", "report,"}, {"--pdf", "%PDF"}, {"--xlsx", "PK"}};
        // Three outputs, each onto a file or a link, each with and without --force, make twelve
        // rows. In the row's name, output + 2 skips the two dashes.
        for (const char* output : {"--csv", "--pdf", "--xlsx"})
            for (const bool link : {false, true})
                for (const bool force : {false, true})
                    QTest::addRow("%s %s%s", output + 2, link ? "onto a link" : "onto a file", force ? ", forced" : "")
                        << QString(output) << link << force << starts.at(output);
    }
    void aReportReplacesOnlyWhenToldAndNeverThroughALink() {
        QFETCH(QString, output);
        QFETCH(bool, link);
        QFETCH(bool, force);
        QFETCH(QByteArray, starts);
        const QString target = data->dir.filePath("target.txt");
        const QString file = data->dir.filePath("report.out");
        put(target, "kept");
        // The link's target is a relative name and is resolved from the directory that holds the
        // link, which is where target.txt lies.
        if (link)
            QCOMPARE(::symlink("target.txt", QFile::encodeName(file).constData()), 0);
        else
            put(file, "old");
        QStringList args{"report", "cost", output, file};
        if (force)
            args << "--force";
        const Run run = salary(args);
        // Checked before the two outcomes part, because the file beside or behind the output must
        // be untouched whether the report was refused or written.
        QCOMPARE(contents(target), QByteArray("kept"));
        if (!force) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains("Give --force to replace it."), qPrintable(run.err));
            // A refusal leaves the path as it was found: a link is still a link and a plain file
            // still holds "old".
            QCOMPARE(QFileInfo(file).isSymLink(), link);
            if (!link)
                QCOMPARE(contents(file), QByteArray("old"));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!QFileInfo(file).isSymLink());
        // The first bytes tell that the new file is the form asked for: the CSV header, the PDF
        // signature, or the PK that opens a zip archive, which an xlsx file is.
        QVERIFY(contents(file).startsWith(starts));
        // Looks for a leftover temporary file, hidden ones included. The leading dot in the filter
        // matters: "report.out" does not contain ".report.out", so the finished report is not
        // counted.
        QCOMPARE(QDir(data->dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".report.out")),
                 QStringList());
    }

    // The employee's sheet holds personal values: for its owner alone whatever the
    // umask. The other reports are readable as the umask lets.
    void personalReportsAreForTheirOwnerAlone_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        const QStringList sheet{"report", "sheet", "E1 across the year start", "--pdf"};
        // Masks and modes are octal. An ordinary report gets 0666 less the umask: 022 leaves 0644
        // and 027 leaves 0640. The sheet is 0600 even under a umask of 0, which would let an
        // ordinary file be open to all.
        QTest::newRow("sheet under 022") << sheet << 022 << 0600;
        QTest::newRow("sheet under 000") << sheet << 0 << 0600;
        QTest::newRow("cost CSV under 022") << QStringList{"report", "cost", "--csv"} << 022 << 0644;
        QTest::newRow("due PDF under 027") << QStringList{"report", "due", "--pdf"} << 027 << 0640;
    }
    void personalReportsAreForTheirOwnerAlone() {
        QFETCH(QStringList, args);
        QFETCH(int, mask);
        QFETCH(int, mode);
        const QString file = data->dir.filePath("report.out");
        const Run run = salary(args << file, underUmask(static_cast<mode_t>(mask)));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // st_mode also holds the file type; the mask 07777 keeps only the permission bits and the
        // three special ones, so the comparison is exact.
        QCOMPARE(static_cast<int>(st.st_mode & 07777), mode);
    }

    // What goes to standard output fails as a file does when the system refuses it.
    void aFullStandardOutputFails_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("starts");
        QTest::newRow("JSON") << QStringList{"report", "cost", "--json"} << "{";
        QTest::newRow("CSV") << QStringList{"report", "due", "--csv", "-"} << "due,";
    }
    void aFullStandardOutputFails() {
        QFETCH(QStringList, args);
        QFETCH(QString, starts);
        // The same arguments are first run with output that works. This shows that the later
        // failure comes from the refused write and not from the arguments or the store.
        const Run shown = salary(args);
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.startsWith(starts), qPrintable(shown.out));
        // Writes to /dev/full fail with ENOSPC, as on a full disk. The output may be buffered, so
        // the error can come as late as the final flush, and the program must still end with 1.
        const Run full = salary(args, [](QProcess& p) { p.setStandardOutputFile("/dev/full"); });
        QCOMPARE(full.exitCode, 1);
        QVERIFY2(full.err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(full.err));
    }

    // Each row pairs arguments that cannot be carried out with a part of the message that names
    // the trouble. Only that part is compared, so the rest of the wording may change.
    void badArgumentsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output") << QStringList{"report", "cost"} << "Give exactly one of";
        QTest::newRow("two outputs") << QStringList{"report", "cost", "--json", "--csv", "x.csv"} << "Give exactly one of";
        QTest::newRow("bad depth") << QStringList{"report", "cost", "--by", "team", "--json"} << "--by takes";
        QTest::newRow("day twice") << QStringList{"report", "cost", "--as-of", "1998-03-16", "--fiscal-year", "1998", "--json"}
                                   << "not both";
        QTest::newRow("bad year") << QStringList{"report", "cost", "--fiscal-year", "98", "--json"} << "--fiscal-year expects";
        QTest::newRow("bad window") << QStringList{"report", "due", "--within", "-1", "--json"} << "--within takes";
        QTest::newRow("sheet without name") << QStringList{"report", "sheet", "--json"} << "needs the employee's NAME";
        QTest::newRow("sheet as CSV") << QStringList{"report", "sheet", "E1", "--csv", "x.csv"} << "no CSV form";
        QTest::newRow("no such report") << QStringList{"report", "payroll", "--json"} << "There is no report";
        // September 1 to October 15, 1998 spans the turn of the fiscal year on October 1. A cost
        // report covers days of one fiscal year, so the range is refused and not cut short.
        QTest::newRow("days across two years")
            << QStringList{"report", "cost", "--from", "1998-09-01", "--to", "1998-10-15", "--json"}
            << "1998-09-01 to 1998-10-15 crosses from September 30 into October 1";
        // Here --as-of serves as the last day for --from. The first day is one day later than
        // that, the smallest step that makes the range run backwards.
        QTest::newRow("days backwards") << QStringList{"report", "cost", "--from", "1998-03-17", "--as-of", "1998-03-16", "--json"}
                                        << "is after the last day";
        QTest::newRow("bad first day") << QStringList{"report", "cost", "--from", "1998-02-30", "--json"}
                                       << "--from expects a date as YYYY-MM-DD";
        QTest::newRow("year and days") << QStringList{"report", "cost", "--fiscal-year", "1998", "--to", "1998-03-16", "--json"}
                                       << "Give --fiscal-year or --from and --to, not both.";
        QTest::newRow("due by month") << QStringList{"report", "due", "--by-month", "--json"} << "does not take --by-month";
    }
    void badArgumentsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run run = salary(args);
        // Code 2 marks a mistake in the command itself. Nothing may reach standard output, even
        // with --json.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // --force replaces a file, never the store: a report, a backup or the log's export
    // aimed at the store's own file is refused and the store stays as it was.
    void neverReplacesTheStoreItself_data() {
        // STORE is a placeholder: QtTest builds the rows before it calls init, so there is no
        // store yet whose path could be written here.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("cost CSV") << QStringList{"report", "cost", "--csv", "STORE", "--force"};
        QTest::newRow("due PDF") << QStringList{"report", "due", "--pdf", "STORE", "--force"};
        QTest::newRow("due spreadsheet") << QStringList{"report", "due", "--xlsx", "STORE", "--force"};
        QTest::newRow("tables spreadsheet") << QStringList{"export-csv", "--xlsx", "STORE", "--force"};
        QTest::newRow("sheet PDF") << QStringList{"report", "sheet", "E1 across the year start", "--pdf", "STORE", "--force"};
        QTest::newRow("backup") << QStringList{"backup", "STORE", "--force"};
    }
    void neverReplacesTheStoreItself() {
        QFETCH(QStringList, args);
        // The pattern is anchored at both ends, so only an argument that is exactly STORE is
        // replaced by the store's path.
        args.replaceInStrings(QRegularExpression("^STORE$"), data->location);
        // The test gives up its own hold on the store before reading the file, so what is compared
        // before and after is the file as the command found and left it. From here on data->store
        // is null.
        data->store.reset();
        const QByteArray before = contents(data->location);
        const Run r = salary(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("is the store's own file"), qPrintable(r.err));
        // The comparison is byte for byte, so the command must not only refuse but also leave no
        // trace in the file. Every row passes --force, which must not lift the refusal.
        QCOMPARE(contents(data->location), before);
    }
};

// Supplies a main with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestReportCommands)
#include "test_report_commands.moc"
