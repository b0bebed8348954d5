/*
 * Tests the fiscal year, the workday count and the making of dates in two ways: on chosen dates
 * with known answers, and over long spans against a second calculation. FiscalYearOf is held to
 * its own rules on each day of two centuries, CountWorkdays to WalkWorkdays, and MakeDate to a
 * table of month lengths. The long loops use a plain comparison and QFAIL, so the text naming the
 * date is built only on failure.
 */
#include "rules/calendar.h"

#include "date_text.h"
#include "workday_walk.h"

#include <QtTest>

#include <random>

namespace salary::rules {

using namespace std::chrono;
using testing::DateText;
using testing::RandomRange;
using testing::WalkWorkdays;

// The helpers are usable at compile time.
static_assert(CountWorkdays(1998y / March / 2, 1998y / March / 13) == 10);
static_assert(FiscalYearOf(1998y / March / 16).FiscalStart == 1997y / October / 1);
// MakeDate takes month, day and year in that order, and returns an empty optional for a day that
// does not exist.
static_assert(!MakeDate(2, 29, 2001));

std::string RangeText(Date first, Date last)
{
    return DateText(first) + " to " + DateText(last);
}

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void fiscalYearTurnsOnOctoberFirst()
    {
        struct Case {
            Date today, start, stop, window;
        };
        // The history window opens on January 1 of the year in which the fiscal year starts. For
        // September 30, 1998 the fiscal year starts on October 1, 1997, so the window starts on
        // January 1, 1997; one day later all three dates move on by a year.
        const Case cases[] = {
            {1998y / September / 30, 1997y / October / 1, 1998y / September / 30, 1997y / January / 1},
            {1998y / October / 1, 1998y / October / 1, 1999y / September / 30, 1998y / January / 1},
            {2000y / January / 15, 1999y / October / 1, 2000y / September / 30, 1999y / January / 1},
            {1998y / December / 31, 1998y / October / 1, 1999y / September / 30, 1998y / January / 1},
            {1999y / January / 1, 1998y / October / 1, 1999y / September / 30, 1998y / January / 1},
        };
        for (const Case& c : cases) {
            const FiscalYear fy = FiscalYearOf(c.today);
            QVERIFY2(fy.FiscalStart == c.start, DateText(c.today).c_str());
            QVERIFY2(fy.FiscalStop == c.stop, DateText(c.today).c_str());
            QVERIFY2(fy.HistoryWindowStart == c.window, DateText(c.today).c_str());
        }
    }

    void everyDayLiesInItsFiscalYear()
    {
        // The loop runs on sys_days because a year_month_day cannot be stepped by days. The span
        // takes in 1900 and 2100, which have no leap day, and 2000, which has one.
        for (sys_days d{1899y / January / 1}; d <= sys_days{2101y / December / 31}; d += days{1}) {
            const Date today{d};
            const FiscalYear fy = FiscalYearOf(today);
            const bool ok = fy.FiscalStart <= today && today <= fy.FiscalStop &&
                            fy.FiscalStart.month() / fy.FiscalStart.day() == October / 1 &&
                            fy.FiscalStop == DayBefore(fy.FiscalStart + years{1}) &&
                            fy.HistoryWindowStart == fy.FiscalStart.year() / January / 1;
            if (!ok)
                QFAIL(DateText(today).c_str());
        }
    }

    void workdaysAreMondayToFridayWithoutHolidays()
    {
        QVERIFY(!IsWorkday(1998y / March / 14));    // Saturday
        QVERIFY(!IsWorkday(1998y / March / 15));    // Sunday
        QVERIFY(IsWorkday(1998y / March / 16));     // Monday
        QVERIFY(IsWorkday(1998y / March / 20));     // Friday
        QVERIFY(IsWorkday(1996y / December / 25));  // Christmas on a Wednesday
    }

    void countWorkdaysIncludesBothEnds()
    {
        struct Case {
            Date first, last;
            int workdays;
        };
        // A year of 365 days is 52 weeks and one day, so the day it starts on decides the count:
        // from Wednesday, October 1, 1997 it is 260 + 1, from Sunday, October 1, 2000 it is 260 +
        // 0. The year from Wednesday, October 1, 2003 has a leap day and two days over, a
        // Wednesday and a Thursday, which gives 262.
        const Case cases[] = {
            {1998y / March / 14, 1998y / March / 22, 5},   // Saturday to the Sunday after
            {1998y / March / 14, 1998y / March / 15, 0},   // a weekend alone
            {1998y / March / 16, 1998y / March / 16, 1},   // a Monday to itself
            {1998y / March / 13, 1998y / March / 16, 2},   // Friday to Monday
            {1998y / March / 16, 1998y / March / 13, 0},   // first later than last
            {1997y / October / 1, 1998y / September / 30, 261},
            {2000y / October / 1, 2001y / September / 30, 260},
            {2003y / October / 1, 2004y / September / 30, 262},
            {1969y / December / 29, 1970y / January / 9, 10},  // across the formula's origin
        };
        for (const Case& c : cases)
            QVERIFY2(CountWorkdays(c.first, c.last) == c.workdays, RangeText(c.first, c.last).c_str());
    }

    void countWorkdaysMatchesTheWalkOnEveryShortRangeAroundLeapDays()
    {
        // Leap years 2000 and 2004 stand beside 1900, 2001 and 2100, which have no February 29, so
        // the ranges cross the end of February both ways.
        for (const year y : {1900y, 2000y, 2001y, 2004y, 2100y}) {
            for (sys_days first{y / February / 1}; first <= sys_days{y / March / 31}; first += days{1})
                for (int length = -3; length <= 40; ++length) {
                    // Lengths below 0 put last before first, where the two counts must agree as
                    // well.
                    const Date last{first + days{length}};
                    if (CountWorkdays(Date{first}, last) != WalkWorkdays(Date{first}, last))
                        QFAIL(RangeText(Date{first}, last).c_str());
                }
        }
    }

    void countWorkdaysMatchesTheWalkOnRandomRangesUpToFortyYears()
    {
        std::mt19937 rng(19980316);
        // The widest limit, 40 * 366 = 14640 days, is a little over forty years. The narrow ones
        // make ranges of a few days or weeks common, where a mistake at either end weighs most.
        for (const int maxDays : {14, 400, 40 * 366}) {
            for (int i = 0; i < 2000; ++i) {
                const auto [first, last] = RandomRange(rng, maxDays);
                if (CountWorkdays(first, last) != WalkWorkdays(first, last))
                    QFAIL(RangeText(first, last).c_str());
                // A range turned round counts 0. The same day at both ends is left out, because
                // turning it round changes nothing and it may count 1.
                if (first != last && CountWorkdays(last, first) != 0)
                    QFAIL(RangeText(last, first).c_str());
            }
        }
    }

    void makeDateNamesOnlyCalendarDays()
    {
        QVERIFY(MakeDate(2, 29, 2000) == Date{2000y / February / 29});
        QVERIFY(MakeDate(3, 5, 1998) == Date{1998y / March / 5});
        QVERIFY(!MakeDate(2, 29, 2001));
        QVERIFY(!MakeDate(2, 29, 1900));
        QVERIFY(!MakeDate(4, 31, 1998));
        QVERIFY(!MakeDate(13, 5, 1998));
        QVERIFY(!MakeDate(0, 5, 1998));
        QVERIFY(!MakeDate(-1, 5, 1998));
        QVERIFY(!MakeDate(1, 0, 1998));
        // 257 becomes 1 when cut to eight bits, so the numbers have to be checked before they are
        // turned into chrono's day and month.
        QVERIFY(!MakeDate(1, 256 + 1, 1998));  // would wrap to a day in a narrower type
        QVERIFY(!MakeDate(256 + 1, 1, 1998));
        // This is beyond 32767, the largest year std::chrono::year can hold.
        QVERIFY(!MakeDate(1, 1, 100000));
    }

    void makeDateKnowsEveryMonthsLengthOverFourCenturies()
    {
        constexpr int common[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int y = 1800; y <= 2200; ++y) {
            // The leap rule is written out here instead of asking chrono, so that the expected
            // lengths do not depend on the library being used by the code tested. In this span
            // 1800, 1900, 2100 and 2200 are common years and 2000 is a leap year.
            const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
            for (int m = 1; m <= 12; ++m) {
                const int length = common[m - 1] + (m == 2 && leap ? 1 : 0);
                // Going on to 32 tries at least one day past the end of each month, even those
                // with 31 days.
                for (int d = 1; d <= 32; ++d) {
                    const std::optional<Date> made = MakeDate(m, d, y);
                    // A date must come back exactly for the days the month has. When it does, its
                    // parts must be the numbers given, so a day moved into the next month would
                    // fail too.
                    const bool ok = made.has_value() == (d <= length) &&
                                    (!made || (static_cast<int>(made->year()) == y &&
                                               static_cast<unsigned>(made->month()) == static_cast<unsigned>(m) &&
                                               static_cast<unsigned>(made->day()) == static_cast<unsigned>(d)));
                    if (!ok)
                        QFAIL(qPrintable(QStringLiteral("%1-%2-%3").arg(m).arg(d).arg(y)));
                }
            }
        }
    }
};

}  // namespace salary::rules

QTEST_APPLESS_MAIN(salary::rules::TestCalendar)
#include "test_calendar.moc"
