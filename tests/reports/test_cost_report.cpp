/*
 * Checks cost reports by computing the same money a second way. Before each test a fresh store is
 * filled with six employees whose rows hold the awkward cases, and the pay calculation is run over
 * that store to give the expected totals in cents. A report is then built from a request, its
 * lines are read back into a map by kind and codes, and totals and lines are compared with the
 * calculation or with another report of the same store. Helpers end the program on a failure,
 * while the tests themselves use the QtTest checks. The expected counts and amounts depend on the
 * rows entered in init(), so the two must change together.
 */
#include "calc/employee_calc.h"
#include "model/date_values.h"
#include "reports/cost_report.h"
#include "reports/cost_report_output.h"
#include "reports/employee_reading.h"
#include "rules/money.h"
#include "model/test_stores.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <map>

using namespace salary;
using reports::CostDepth;
using reports::CostLine;
using reports::CostReport;
using reports::CostRequest;

// QtTest needs these declarations to carry the types through addColumn and QFETCH.
Q_DECLARE_METATYPE(reports::CostDepth)
Q_DECLARE_METATYPE(reports::CostRequest)
Q_DECLARE_METATYPE(reports::CostBranch)

namespace {

// Every line of a report by its kind and codes.
std::map<QString, CostLine> linesOf(const CostReport& report) {
    // Reads the stored lines into memory so that two reports can be compared line by line,
    // whatever order they were written in. A read error ends the program, since a helper that
    // returns a value cannot use QVERIFY.
    std::map<QString, CostLine> lines;
    QString error;
    const bool read = report.lines.forEach(
        [&lines](const CostLine& l) {
            // For fund B, program P2, org O3 and no employee the key is "0 B/P2/O3/"; a level that
            // the line does not break down to stays empty between its slashes. The four strings go
            // in with one arg call, so a percent sign within a code is not taken for a
            // placeholder.
            const QString key = QStringLiteral("%1 %2/%3/%4/%5")
                                    .arg(static_cast<int>(l.kind))
                                    .arg(l.fund, l.program, l.org, l.employee);
            // emplace keeps the first of two lines with the same key, so the tests' counts are of
            // distinct keys, not of lines written.
            lines.emplace(key, l);
            return true;
        },
        &error);
    if (!read)
        qFatal("cannot read the lines back: %s", qPrintable(error));
    return lines;
}

// Keeps the three amounts apart, so that too much salary and too little award cannot cancel out as
// they could in a total. A failed comparison also prints all three.
QString amountsText(const reports::Amounts& a) {
    return QStringLiteral("%1 + %2 + %3").arg(a.salary).arg(a.net).arg(a.award);
}

}  // namespace

// The cost report's amounts against the one calculation of the pay totals, run on the
// same store for the days each part covers; on SQLite, and on PostgreSQL when
// SALARY_TEST_PG names a database.
class TestCostReport : public model::testing::StoreTestCase {
    Q_OBJECT
public:
    using StoreTestCase::StoreTestCase;

private:
    // Replaced by init() before each test, so rows added within a test do not reach the next.
    std::unique_ptr<model::Store> store;

    // Starts from a blank record, so a column not given stays blank. A refused write ends the
    // program, because QVERIFY here would only return from this helper and let the test go on
    // without the row.
    void insert(model::TableId table, const QString& name, const QVariantMap& values) {
        model::Record r = model::Record::blank(table);
        r.setValue("NAME", name);
        for (auto it = values.begin(); it != values.end(); ++it)
            r.setValue(it.key(), it.value());
        const model::WriteResult w = store->apply({model::testing::inserted(r)});
        if (!w.ok())
            qFatal("cannot insert test row: %s", qPrintable(w.message));
    }
    void addRow(const QString& name, const QDate& date, const QVariant& perDay, const QVariant& award,
                const QString& fund, const QString& program, const QString& org) {
        insert(model::TableId::Salhist, name,
               {{"Date_History", date}, {"PerDay", perDay}, {"Award_Amount", award}, {"Fund_Code", fund},
                {"Program_Code", program}, {"Org_Code", org}});
    }
    void addEmployee(const QString& name, const QVariantMap& more = {}) {
        QVariantMap values{{"Net_Pay1", 2.0}, {"Net_Pay2", 3.0}, {"Start_Date", QDate(1998, 1, 11)}};
        // Values in more replace the defaults of the same name, and the rest are added: E1 gets
        // its stored totals beside the three defaults.
        values.insert(more);
        insert(model::TableId::Salary, name, values);
    }

    // What the pay totals give every employee for the fiscal year of day up to it, in cents.
    std::int64_t calculated(const QDate& day) const {
        // Summed as whole cents, converted employee by employee, so the result can be compared
        // exactly with the report's integer totals.
        std::int64_t total = 0;
        qint64 employees = 0;
        QString error;
        const bool read = reports::readEveryEmployee(
            *store, calc::fields(), {}, &employees,
            [&](const model::EmployeeRows& rows, QString*) {
                const calc::EmployeeCalc e = calc::Calculate(rows, model::toYmd(day), calc::PayTotals);
                // An employee for whom the calculation gives no TotalPay adds nothing, and the
                // totals stored in the row are not used. TotalNet is read on the strength of
                // TotalPay alone, so the two must be set together.
                if (e.TotalPay)
                    total += rules::ToCents(*e.TotalPay) + rules::ToCents(*e.TotalNet);
                return true;
            },
            &error);
        if (!read)
            qFatal("cannot read the store: %s", qPrintable(error));
        return total;
    }
    // The days first to last, by difference of the year's totals.
    std::int64_t calculated(const QDate& first, const QDate& last) const {
        // For February 2 alone this is the total to February 2 less the total to February 1. A
        // range from October 1 subtracts nothing, because the day before belongs to the previous
        // fiscal year and would bring in that whole year's total. Both days must lie in one fiscal
        // year.
        return calculated(last) - (first.month() == 10 && first.day() == 1 ? 0 : calculated(first.addDays(-1)));
    }

    // For requests that must succeed. A test of a refusal calls buildCostReport itself to get at
    // the error.
    CostReport build(const CostRequest& request) const {
        CostReport report;
        QString error;
        if (!reports::buildCostReport(*store, request, &report, &error))
            qFatal("cannot build the report: %s", qPrintable(error));
        return report;
    }
    static CostRequest days(const QDate& first, const QDate& last, const QDate& through, CostDepth depth) {
        // Starts from the request for the year to the last day, then moves the first day and the
        // day up to which pay counts as paid. A through before last makes the report a projection;
        // the two being equal makes it a plain range.
        CostRequest r = CostRequest::yearTo(last, depth);
        r.first = first;
        r.through = through;
        return r;
    }

private slots:
    void init() {
        // QtTest calls init() before each test function and each of its data rows, so every one
        // gets its own store.
        store = freshStore();
        QVERIFY(store);
        // A null value for a history row that carries only a rate or only an award.
        const QVariant none;
        // Across the fiscal-year start, a raise dated ahead of March 16, 1998, paid
        // from another org, and an award.
        addEmployee("A1");
        // Dated before October 1, 1997, so this rate is already in force when the fiscal year
        // begins. Its third decimal makes rounding to cents matter.
        addRow("A1", QDate(1997, 6, 2), 110.456, none, "A", "P1", "O1");
        addRow("A1", QDate(1997, 11, 3), none, 500.0, "A", "P1", "O1");
        // Later than the March 16 used as the day in many tests, so it counts only in the
        // projected part or in a report that runs past July 1.
        addRow("A1", QDate(1998, 7, 1), 130.0, none, "A", "P1", "O2");
        // Codes with spaces around group with the same codes without them.
        addEmployee("B1");
        // The program here has a space after it and the org in the next row one before it. Both
        // rows must end up on the line B/P2/O3.
        addRow("B1", QDate(1997, 11, 17), 100.0, none, "B", "P2 ", "O3");
        addRow("B1", QDate(1998, 2, 2), 120.0, 250.0, "B", "P2", " O3");
        // Separated on June 30, 1998; a fund of spaces is blank.
        addEmployee("C1");
        insert(model::TableId::Salpers, "C1", {{"DOS", QDate(1998, 6, 30)}});
        // The only row without a fund, which the reconciliation test counts as its one row without
        // codes.
        addRow("C1", QDate(1997, 6, 2), 90.0, none, " ", "P9", "O9");
        // Paid in the year before too, and on into the next.
        addEmployee("D1");
        // The only history dated before 1997, so early days of the previous fiscal year have
        // something to compare with.
        addRow("D1", QDate(1996, 3, 4), 80.0, none, "A", "P1", "O1");
        addRow("D1", QDate(1997, 2, 3), 85.0, none, "C", "P9", "O9");
        // Without history, with totals stored before.
        addEmployee("E1 without history", {{"TotalPay", 1000.0}, {"TotalNet", 20.5}});
        // Stored results of March 16, 1998: 119 workdays from October 1 at 100.00.
        insert(model::TableId::Salary, "F1 current", {{"TotalPay", 11900.0}, {"TotalNet", 0.0}});
        // This rate holds for the whole span, so the weekdays from October to March 16, 23 + 20 +
        // 23 + 22 + 20 + 11 = 119, give the 11900.00 stored above. F1 is entered without
        // addEmployee, as its default net pay would make the stored TotalNet of 0 wrong.
        addRow("F1 current", QDate(1997, 6, 2), 100.0, none, "A", "P1", "O1");
    }

    void theYearToTheDayIsTheCalculatedTotal_data() {
        QTest::addColumn<QDate>("day");
        // The first and last day of the fiscal year, the day before Start_Date, the day of F1's
        // stored results, and a day in the next year, when only rows from earlier years are in
        // force.
        for (const QDate& d : {QDate(1997, 10, 1), QDate(1998, 1, 10), QDate(1998, 3, 16), QDate(1998, 9, 30),
                               QDate(1999, 3, 16)})
            QTest::newRow(qPrintable(d.toString(Qt::ISODate))) << d;
    }
    void theYearToTheDayIsTheCalculatedTotal() {
        QFETCH(QDate, day);
        // The coarsest and the finest breakdown: grouping must not change the grand total by a
        // cent.
        for (const CostDepth depth : {CostDepth::Fund, CostDepth::Employee}) {
            const CostReport report = build(CostRequest::yearTo(day, depth));
            QCOMPARE(report.total.paid.total(), calculated(day));
            QVERIFY(!report.projection);
            QVERIFY(report.parts.empty());
        }
    }

    // To the day and the rest of the year, line by line, make the year as of September 30.
    void aProjectionIsTheDayAndTheRestOfTheYear_data() {
        QTest::addColumn<QDate>("through");
        QTest::addColumn<CostDepth>("depth");
        // The whole year is still to come, so the first part must be zero and the second the full
        // year.
        QTest::newRow("before the year") << QDate(1997, 9, 1) << CostDepth::Fund;
        QTest::newRow("first day") << QDate(1997, 10, 1) << CostDepth::Org;
        // Two days before the Start_Date of January 11, so that date falls in the projected part.
        QTest::newRow("before Start_Date") << QDate(1998, 1, 9) << CostDepth::Program;
        QTest::newRow("a raise dated ahead") << QDate(1998, 3, 16) << CostDepth::Employee;
        // C1 separated on June 30, so the projected rest must hold nothing for C1.
        QTest::newRow("after the separation") << QDate(1998, 7, 15) << CostDepth::Fund;
        QTest::newRow("last day") << QDate(1998, 9, 30) << CostDepth::Org;
    }
    void aProjectionIsTheDayAndTheRestOfTheYear() {
        QFETCH(QDate, through);
        QFETCH(CostDepth, depth);
        const QDate stop(1998, 9, 30);
        const CostReport projected = build(days(QDate(1997, 10, 1), stop, through, depth));
        const CostReport year = build(CostRequest::yearTo(stop, depth));
        QCOMPARE(projected.projection, through < stop);
        // One part to the day and one for the rest, or none when the day is already the last one.
        // The return below keeps the last-day row from reading parts that do not exist.
        QCOMPARE(projected.parts.size(), std::size_t{through < stop ? 2u : 0u});
        if (through >= stop)
            return;
        QCOMPARE(projected.asOf, through);
        // With a day of September 1, 1997, the calculation would give the total of the fiscal year
        // before, so zero is expected instead.
        QCOMPARE(projected.total.parts[0].total(), through < QDate(1997, 10, 1) ? 0 : calculated(through));
        QCOMPARE(projected.total.paid.total(), calculated(stop));
        const auto lines = linesOf(projected), yearLines = linesOf(year);
        // With equal counts, finding each projected key in the year's lines proves that neither
        // report has a line the other lacks.
        QCOMPARE(lines.size(), yearLines.size());
        for (const auto& [key, l] : lines) {
            reports::Amounts sum = l.cost.parts[0];
            sum += l.cost.parts[1];
            QCOMPARE(amountsText(sum), amountsText(l.cost.paid));
            // Checked first, because at() throws on a missing key and would hide which line it
            // was.
            QVERIFY2(yearLines.count(key), qPrintable(key));
            QCOMPARE(amountsText(l.cost.paid), amountsText(yearLines.at(key).cost.paid));
        }
        QCOMPARE(reports::costReportName(projected), QString("cost projection"));
    }

    // The months add up to the year on every line, and each is the calculation's
    // difference between its last day and the one before it.
    void theMonthsAddUpToTheYear_data() {
        QTest::addColumn<CostDepth>("depth");
        QTest::newRow("fund") << CostDepth::Fund;
        QTest::newRow("employee") << CostDepth::Employee;
    }
    void theMonthsAddUpToTheYear() {
        QFETCH(CostDepth, depth);
        CostRequest request = CostRequest::yearTo(QDate(1998, 9, 30), depth);
        request.byMonth = true;
        const CostReport report = build(request);
        // The sizes and end dates come before the loop, which reads twelve parts by index.
        QCOMPARE(report.parts.size(), std::size_t{12});
        QCOMPARE(report.parts.front().first, QDate(1997, 10, 1));
        QCOMPARE(report.parts.back().last, QDate(1998, 9, 30));
        // Part 4 is February 1998, so its total must be the calculation to February 28 less the
        // calculation to January 31. Part 0 begins on October 1 and has nothing subtracted.
        for (std::size_t m = 0; m < 12; ++m)
            QCOMPARE(report.total.parts[m].total(), calculated(report.parts[m].first, report.parts[m].last));
        for (const auto& [key, l] : linesOf(report)) {
            reports::Amounts sum;
            for (const reports::Amounts& month : l.cost.parts)
                sum += month;
            // Compared on each line and not just in the total, so an amount put on the wrong line
            // in some month is noticed.
            QCOMPARE(amountsText(sum), amountsText(l.cost.paid));
        }
        QCOMPARE(report.total.paid.total(), calculated(QDate(1998, 9, 30)));
    }

    void anyDaysOfTheYearAreTheCalculatedDifference_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("whole year") << QDate(1997, 10, 1) << QDate(1998, 9, 30);
        // The day of B1's second row, which brings both a raise and an award.
        QTest::newRow("one day") << QDate(1998, 2, 2) << QDate(1998, 2, 2);
        // A Saturday and a Sunday, so the range holds no weekday.
        QTest::newRow("a weekend") << QDate(1998, 2, 7) << QDate(1998, 2, 8);
        QTest::newRow("across Start_Date") << QDate(1997, 12, 15) << QDate(1998, 2, 13);
        // The day of A1's award of 500.00, which must count when it is both the first and the last
        // day.
        QTest::newRow("the award's day") << QDate(1997, 11, 3) << QDate(1997, 11, 3);
        QTest::newRow("across the separation") << QDate(1998, 6, 1) << QDate(1998, 9, 30);
    }
    void anyDaysOfTheYearAreTheCalculatedDifference() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const CostReport report = build(days(first, last, last, CostDepth::Org));
        QCOMPARE(report.total.paid.total(), calculated(first, last));
        // A range from October 1 to the last day asks for the same days as yearTo, so the lines
        // must agree as well as the total. Of the data rows only the whole year gets here.
        if (first == QDate(1997, 10, 1)) {
            const auto year = linesOf(build(CostRequest::yearTo(last, CostDepth::Org)));
            const auto lines = linesOf(report);
            QCOMPARE(lines.size(), year.size());
            for (const auto& [key, l] : lines)
                QCOMPARE(amountsText(l.cost.paid), amountsText(year.at(key).cost.paid));
        }
    }

    void daysAcrossTwoFiscalYearsAreRefused() {
        CostReport report;
        QString error;
        // Called directly, since build() would end the program on the refusal that is expected
        // here.
        QVERIFY(!reports::buildCostReport(*store, days(QDate(1998, 9, 1), QDate(1998, 10, 15), QDate(1998, 10, 15),
                                                              CostDepth::Fund),
                                          &report, &error));
        QVERIFY2(error.contains("crosses from September 30 into October 1"), qPrintable(error));
        // The narrowest range that crosses the boundary, two neighbouring days; the check two
        // lines down takes the widest that does not, a whole fiscal year.
        QVERIFY(reports::costDaysFault(QDate(1998, 9, 30), QDate(1998, 10, 1)).contains("one fiscal year"));
        QVERIFY(reports::costDaysFault(QDate(1998, 3, 2), QDate(1998, 3, 1)).contains("is after the last day"));
        QVERIFY(reports::costDaysFault(QDate(1997, 10, 1), QDate(1998, 9, 30)).isEmpty());
    }

    // The year before beside each line is that year's own report of the same days.
    void theYearBeforeIsItsOwnReport_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<CostDepth>("depth");
        QTest::newRow("to the day") << QDate(1998, 10, 1) << QDate(1999, 3, 16) << CostDepth::Org;
        QTest::newRow("whole year by employee") << QDate(1998, 10, 1) << QDate(1999, 9, 30) << CostDepth::Employee;
        // One year earlier, from November 1996 to January 1997, only D1 has a history row in
        // force.
        QTest::newRow("some days") << QDate(1997, 11, 1) << QDate(1998, 1, 31) << CostDepth::Fund;
    }
    void theYearBeforeIsItsOwnReport() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(CostDepth, depth);
        CostRequest request = days(first, last, last, depth);
        request.compare = true;
        const CostReport compared = build(request);
        // A plain report of the same days one year back, built without compare, serves as the
        // expected value for the previous amounts.
        const CostReport before = build(days(first.addYears(-1), last.addYears(-1), last.addYears(-1), depth));
        QCOMPARE(compared.previousFirst, first.addYears(-1));
        QCOMPARE(compared.total.previous.total(), before.total.paid.total());
        // Guards against two zeros agreeing, which would show nothing about the comparison.
        QVERIFY(before.total.paid.total() != 0);
        // A line of either year is in the compared report with both years' amounts.
        const auto lines = linesOf(compared), previous = linesOf(before), own = linesOf(build(days(first, last, last, depth)));
        for (const auto& [key, l] : lines) {
            const reports::Amounts none;
            // A line found in just one of the years must show zero amounts for the other, which a
            // default Amounts stands for.
            QCOMPARE(amountsText(l.cost.previous), amountsText(previous.count(key) ? previous.at(key).cost.paid : none));
            QCOMPARE(amountsText(l.cost.paid), amountsText(own.count(key) ? own.at(key).cost.paid : none));
        }
        // The loop above visits only lines that the compared report has. This one catches a line
        // of the year before that was left out altogether.
        for (const auto& [key, l] : previous)
            QVERIFY2(lines.count(key), qPrintable(key));
    }

    void aBranchKeepsItsOwnRows_data() {
        QTest::addColumn<reports::CostBranch>("branch");
        QTest::addColumn<QString>("fundLine");  // the fund line that the whole report shows for it
        // Asked for with a leading space, so the branch's codes must be trimmed as the codes of
        // the rows are.
        QTest::newRow("fund, trimmed") << reports::CostBranch{QString(" B"), {}, {}} << "B";
        QTest::newRow("blank fund") << reports::CostBranch{QString(), {}, {}} << "";
        // D1's row is the only one charged to fund C, so keeping program P9 alone must still give
        // the whole of that fund's line.
        QTest::newRow("fund and program") << reports::CostBranch{QString("C"), QString("P9"), {}} << "C";
    }
    void aBranchKeepsItsOwnRows() {
        QFETCH(reports::CostBranch, branch);
        QFETCH(QString, fundLine);
        CostRequest request = CostRequest::yearTo(QDate(1998, 3, 16), CostDepth::Fund);
        // Built before the branch is set on the same request, so it covers every fund.
        const auto whole = linesOf(build(request));
        request.branch = branch;
        const CostReport kept = build(request);
        const auto lines = linesOf(kept);
        QCOMPARE(lines.size(), std::size_t{2});  // its fund and the total
        const QString key = QStringLiteral("0 %1///").arg(fundLine);
        QVERIFY2(lines.count(key), qPrintable(key));
        QCOMPARE(amountsText(lines.at(key).cost.paid), amountsText(whole.at(key).cost.paid));
        QCOMPARE(kept.total.paid.total(), lines.at(key).cost.paid.total());
        // What the branch leaves out must be accounted for: the calculation for all employees less
        // the amount kept.
        QCOMPARE(kept.reconciliation.otherBranches, calculated(QDate(1998, 3, 16)) - kept.total.paid.total());
    }

    void codesAreTrimmedAndGrouped() {
        const auto lines = linesOf(build(CostRequest::yearTo(QDate(1998, 3, 16), CostDepth::Org)));
        QStringList keys;
        for (const auto& [key, l] : lines)
            keys << key;
        // B1's two rows, "P2 " with "O3" and "P2" with " O3", meet under this one key.
        QVERIFY2(keys.contains("0 B/P2/O3/"), qPrintable(keys.join(", ")));
        // C1's fund of one space becomes empty, so the key has nothing before its first slash. D1
        // has the same program and org under fund C and stays a line of its own.
        QVERIFY2(keys.contains("0 /P9/O9/"), qPrintable(keys.join(", ")));
        for (const QString& key : keys)
            QVERIFY2(key.count(' ') == 1, qPrintable(key));  // the one after the kind: no code keeps a space
    }

    // The control total is the grand total and the five amounts that explain the
    // difference, whatever the report covers.
    void theReconciliationExplainsTheDifference_data() {
        QTest::addColumn<CostRequest>("request");
        QTest::addColumn<qint64>("namedNotForTheDay");
        QTest::addColumn<bool>("currentNamed");  // F1, whose stored results are of March 16, 1998
        // The day of F1's stored results, so requests up to this day find them current, and a
        // request up to another day does not.
        const QDate day(1998, 3, 16);
        CostRequest projection = days(QDate(1997, 10, 1), QDate(1998, 9, 30), day, CostDepth::Employee);
        CostRequest range = days(QDate(1997, 12, 1), QDate(1998, 2, 27), QDate(1998, 2, 27), CostDepth::Fund);
        CostRequest branch = CostRequest::yearTo(day, CostDepth::Org);
        branch.branch.fund = QStringLiteral("A");
        CostRequest notStarted = days(QDate(1998, 10, 1), QDate(1999, 9, 30), day, CostDepth::Fund);
        // The four are A1 to D1, which have pay by this day but no stored totals. F1's stored
        // results match, and E1 has no history and is counted apart.
        QTest::newRow("to the day") << CostRequest::yearTo(day, CostDepth::Fund) << qint64{4} << false;
        QTest::newRow("projection") << projection << qint64{4} << false;
        // Paid through February 27, so F1's results of March 16 do not fit either and the count
        // rises from four to five.
        QTest::newRow("some days") << range << qint64{5} << true;
        QTest::newRow("one fund") << branch << qint64{4} << false;
        // Nothing of the year is paid by the day: every stored total is another year's.
        QTest::newRow("a year not begun") << notStarted << qint64{1} << true;
    }
    void theReconciliationExplainsTheDifference() {
        QFETCH(CostRequest, request);
        QFETCH(qint64, namedNotForTheDay);
        QFETCH(bool, currentNamed);
        const CostReport report = build(request);
        const reports::CostReconciliation& r = report.reconciliation;
        QCOMPARE(r.employeesRead, qint64{6});
        // In cents, with the separator standing where the decimal point would: 1000.00 + 20.50 of
        // E1 and 11900.00 of F1 make 12920.50.
        QCOMPARE(r.controlTotal, qint64{1000'00 + 20'50 + 11900'00});
        // Holds for each request in the table, whichever of the five amounts are zero or negative
        // in it.
        QCOMPARE(r.controlTotal, report.total.paid.total() + r.withoutHistory + r.storedNotForTheDay +
                                     r.otherBranches + r.otherDays);
        // All of it is E1's stored 1000.00 and 20.50, which no history row backs.
        QCOMPARE(r.withoutHistory, qint64{1020'50});
        QCOMPARE(r.employeesWithoutHistory->size(), qint64{1});
        QCOMPARE(r.rowsWithoutCodes, qint64{1});
        QStringList named;
        QString error;
        QVERIFY(r.employeesNotForTheDay->forEach(
            [&](const reports::NamedAmounts& n) {
                named << n.name;
                return true;
            },
            &error));
        QCOMPARE(named.size(), namedNotForTheDay);
        QCOMPARE(named.contains("F1 current"), currentNamed);
        // The days not reported: before a range, less those projected after the day.
        const QDate start = reports::fiscalStartOf(report.last);
        // For the year not begun, the day of March 16 comes before its start on October 1, 1998,
        // and the calculation would answer for the wrong year.
        const std::int64_t toTheDay = r.day < start ? 0 : calculated(r.day);
        // With a branch, part of the difference goes to otherBranches, so this shorter equation
        // holds only for the whole report. For the range it leaves the pay of October and
        // November; for the projection it is negative, by the days still to come.
        if (!report.branch.any())
            QCOMPARE(r.otherDays, toTheDay - report.total.paid.total());
    }

    // A due increase pays as a history row of that date would, charged to the row in
    // force before it.
    void aDueIncreasePaysAsAHistoryRowWould() {
        // The increase of May 4 falls after the March 16 day and before C1's separation on June
        // 30, so it can pay only in the second part.
        CostRequest request = days(QDate(1997, 10, 1), QDate(1998, 9, 30), QDate(1998, 3, 16), CostDepth::Employee);
        // Asked for each employee's rows; only C1 gets an increase, from 90.00 to 95.00, and the
        // others an empty list.
        request.dueOf = [](const model::EmployeeRows& rows, const QDate&, const QDate&) {
            return rows.name == QLatin1String("C1") ? calc::DueIncreases{{model::toYmd(QDate(1998, 5, 4)), 95.0}}
                                                    : calc::DueIncreases{};
        };
        const CostReport due = build(request);
        request.dueOf = {};
        const CostReport plain = build(request);
        // Added only after the other two reports are built, since all three read the same store.
        // This row has the codes of C1's existing row, which is where the increase must be
        // charged.
        addRow("C1", QDate(1998, 5, 4), 95.0, QVariant(), " ", "P9", "O9");
        const CostReport entered = build(request);
        QCOMPARE(due.total.paid.total(), entered.total.paid.total());
        // Nothing changes up to the day itself, so the first part must equal that of the report
        // without the increase.
        QCOMPARE(amountsText(due.total.parts[0]), amountsText(plain.total.parts[0]));
        QCOMPARE(amountsText(due.total.parts[1]), amountsText(entered.total.parts[1]));
        // Shows that the increase was paid at all: the comparisons above would also hold if both
        // it and the entered row were ignored.
        QVERIFY(due.total.parts[1].total() > plain.total.parts[1].total());
        // One line for C1, its only row's codes.
        QCOMPARE(amountsText(linesOf(due).at("0 /P9/O9/C1").cost.paid),
                 amountsText(linesOf(entered).at("0 /P9/O9/C1").cost.paid));
    }

    // Every CSV record and the JSON say what they are of; a projection says so.
    void everyOutputSaysWhatItIsOf_data() {
        QTest::addColumn<QDate>("through");
        QTest::addColumn<QString>("name");
        QTest::newRow("year to the day") << QDate(1998, 9, 30) << "cost";
        QTest::newRow("projection") << QDate(1998, 3, 16) << "cost projection";
    }
    void everyOutputSaysWhatItIsOf() {
        QFETCH(QDate, through);
        QFETCH(QString, name);
        // Months and the previous year are both asked for, so that their optional columns appear
        // in the header checked below.
        CostRequest request = days(QDate(1997, 10, 1), QDate(1998, 9, 30), through, CostDepth::Program);
        request.byMonth = true;
        request.compare = true;
        const CostReport report = build(request);
        QByteArray csv, json;
        QString error;
        // The writers hand over the text in pieces; each is appended, and true reports that it was
        // taken.
        QVERIFY(reports::writeCostCsv(report, [&csv](QByteArrayView t) { csv += t; return true; }, &error));
        QVERIFY(reports::writeCostJson(report, [&json](QByteArrayView t) { json += t; return true; }, &error));
        // A blank line stands between the two CSV tables, so splitting at a doubled line end must
        // give exactly two.
        const QStringList tables = QString::fromUtf8(csv).split("\r\n\r\n");
        QCOMPARE(tables.size(), 2);
        const QString day = report.asOf.toString(Qt::ISODate);
        for (const QString& table : tables) {
            // Skipping empty parts drops the piece after the last line end, which would otherwise
            // count as a record that fails the check.
            QStringList records = table.split("\r\n", Qt::SkipEmptyParts);
            QVERIFY(records.takeFirst().startsWith("report,day,fiscal_year,"));
            // Each record must carry the report's name, its day and the fiscal year itself, so a
            // row copied out of the file still says whether it is a projection.
            for (const QString& record : records)
                QVERIFY2(record.startsWith(QStringLiteral("%1,%2,1998,").arg(name, day)), qPrintable(record));
        }
        QVERIFY(tables[0].startsWith("report,day,fiscal_year,from,to,line,level,Fund_Code,Program_Code,Org_Code,NAME,"
                                     "salary,net,award,total,1997-10,1997-11,"));
        QVERIFY(tables[0].contains(",1998-09,previous_from,previous_to,previous_total,change\r\n"));
        // A subtotal at fund level leaves program, org and name empty but keeps their commas, so
        // the amounts stay in their columns.
        QVERIFY(tables[0].contains(",subtotal,fund,B,,,,"));
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        QCOMPARE(o.value("report").toString(), name);
        QCOMPARE(o.value("projection").toBool(), through < QDate(1998, 9, 30));
        QCOMPARE(o.value("parts").toArray().size(), 12);
        QCOMPARE(o.value("without_history").toArray().size(), 1);
        // The JSON gives amounts as decimal numbers, not cents: 12920.50 for the 1292050 that the
        // report holds.
        QCOMPARE(o.value("reconciliation").toObject().value("control_total").toDouble(), 12920.50);
        const QJsonArray lines = o.value("lines").toArray();
        // The grand total comes last, and the monthly amounts checked next are taken from that
        // line.
        QCOMPARE(lines.last().toObject().value("level").toString(), QString("all"));
        const QJsonArray months = lines.last().toObject().value("parts").toArray();
        QCOMPARE(months.size(), 12);
        // Rounding after multiplying by 100 gets back the exact cents, since most decimal amounts
        // have no exact binary form and a plain cast could fall one cent short.
        for (qsizetype m = 0; m < months.size(); ++m)
            QCOMPARE(std::llround(months[m].toDouble() * 100), report.total.parts[static_cast<std::size_t>(m)].total());
    }
};

// Hands the class to the shared runner, which makes one instance for each backend.
int main(int argc, char** argv) { return model::testing::runOnEachBackend<TestCostReport>(argc, argv); }
#include "test_cost_report.moc"
