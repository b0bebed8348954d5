#include "rules/work_year.h"

#include "exact.h"

#include <QtTest>

namespace salary::rules {

using namespace std::chrono;

struct WorkYearCase {
    std::optional<Date> eod, dos;
    Date today;
    int workCount = 0, dayCount = 0;
    double stored = 0;
};

}  // namespace salary::rules

Q_DECLARE_METATYPE(salary::rules::WorkYearCase)

namespace salary::rules {

constexpr Date kToday = 1998y / March / 16;
// Eight workdays from Monday, September 21, 1998 to FiscalStop.
constexpr Date kLateEntry = 1998y / September / 21;

class TestWorkYear : public QObject {
    Q_OBJECT
private slots:
    void calcWorkYearFraction_data()
    {
        QTest::addColumn<WorkYearCase>("c");
        const auto row = [](const char* name, WorkYearCase c) { QTest::newRow(name) << c; };
        // Fiscal year 1998.
        row("no dates", {{}, {}, kToday, 119, 261, 0.46});
        row("entered before the year", {1990y / June / 1, {}, kToday, 119, 261, 0.46});
        row("entered in January", {1998y / January / 5, {}, kToday, 51, 193, 0.26});
        row("separated in February", {{}, 1998y / February / 27, kToday, 108, 261, 0.41});
        row("entered and separated", {1998y / January / 5, 1998y / February / 27, kToday, 40, 193, 0.21});
        row("separated on FiscalStop", {{}, 1998y / September / 30, kToday, 119, 261, 0.46});
        row("separated before the year", {{}, 1997y / August / 15, kToday, 0, 261, 0});
        row("entered after today", {1998y / April / 1, {}, kToday, 0, 131, 0});
        // A separation recorded ahead counts only the days up to today.
        row("separation in June ahead", {{}, 1998y / June / 30, kToday, 119, 261, 0.46});
        row("separation in September ahead", {{}, 1998y / September / 29, kToday, 119, 261, 0.46});
        // No workday left in the year stores zero.
        row("entered after FiscalStop", {1998y / October / 5, {}, kToday, 0, 0, 0});
        row("entered the Saturday before a Sunday FiscalStop", {2001y / September / 29, {}, 2001y / March / 16, 0, 0, 0});
        // Today moves across the year.
        row("today FiscalStop", {{}, {}, 1998y / September / 30, 261, 261, 1});
        row("today FiscalStart", {{}, {}, 1998y / October / 1, 1, 261, 0});
        row("today a Friday", {{}, {}, 1998y / March / 13, 118, 261, 0.45});
        row("today a Saturday", {{}, {}, 1998y / March / 14, 118, 261, 0.45});
        row("today a Sunday", {{}, {}, 1998y / March / 15, 118, 261, 0.45});
        // Half a hundredth rounds away from zero.
        row("1 of 8", {kLateEntry, {}, 1998y / September / 21, 1, 8, 0.13});
        row("3 of 8", {kLateEntry, {}, 1998y / September / 23, 3, 8, 0.38});
        row("5 of 8", {kLateEntry, {}, 1998y / September / 25, 5, 8, 0.63});
        row("7 of 8", {kLateEntry, {}, 1998y / September / 29, 7, 8, 0.88});
    }

    void calcWorkYearFraction()
    {
        QFETCH(WorkYearCase, c);
        const WorkYearFraction f = CalcWorkYearFraction(c.eod, c.dos, c.today);
        QCOMPARE(f.WorkCount, c.workCount);
        QCOMPARE(f.DayCount, c.dayCount);
        COMPARE_EXACTLY(f.WorkYearCalc, c.stored);
    }
};

}  // namespace salary::rules

QTEST_APPLESS_MAIN(salary::rules::TestWorkYear)
#include "test_work_year.moc"
