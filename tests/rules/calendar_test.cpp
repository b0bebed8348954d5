/*
 * Checks the calendar helpers against hand-worked cases and against slower independent counts.
 * CountWorkdays is compared with WalkWorkdays over short ranges around the end of February and
 * over random long ones, FiscalYearOf is tried on each day of two centuries, and MakeDate on all
 * the months of four. Random ranges come from a fixed seed, so a failure can be repeated. DateText
 * puts the dates into the failure messages.
 */
#include "rules/calendar.h"

#include "date_text.h"
#include "workday_walk.h"

#include <gtest/gtest.h>

#include <random>

namespace salary::rules {
namespace {

using namespace std::chrono;
using testing::DateText;
using testing::RandomRange;
using testing::WalkWorkdays;

// The helpers are usable at compile time.
static_assert(CountWorkdays(1998y / March / 2, 1998y / March / 13) == 10);
static_assert(FiscalYearOf(1998y / March / 16).FiscalStart == 1997y / October / 1);
static_assert(!MakeDate(2, 29, 2001));

TEST(FiscalYearOf, YearTurnsOnOctoberFirst)
{
    struct Case {
        Date today, start, stop, window;
    };
    // January to September belong to the fiscal year begun in the calendar year before. The
    // history window opens on January 1 of the year in which FiscalStart falls, so for September
    // 30, 1998 it opens on January 1, 1997, and one day later on January 1, 1998.
    const Case cases[] = {
        {1998y / September / 30, 1997y / October / 1, 1998y / September / 30, 1997y / January / 1},
        {1998y / October / 1, 1998y / October / 1, 1999y / September / 30, 1998y / January / 1},
        {2000y / January / 15, 1999y / October / 1, 2000y / September / 30, 1999y / January / 1},
        {1998y / December / 31, 1998y / October / 1, 1999y / September / 30, 1998y / January / 1},
        {1999y / January / 1, 1998y / October / 1, 1999y / September / 30, 1998y / January / 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DateText(c.today));
        const FiscalYear fy = FiscalYearOf(c.today);
        EXPECT_EQ(fy.FiscalStart, c.start);
        EXPECT_EQ(fy.FiscalStop, c.stop);
        EXPECT_EQ(fy.HistoryWindowStart, c.window);
    }
}

TEST(FiscalYearOf, EveryDayLiesInItsFiscalYear)
{
    // The walk uses sys_days because a year-month-day date has no day arithmetic. The span takes
    // in 1900 and 2100, which are not leap years, and 2000, which is.
    for (sys_days d{1899y / January / 1}; d <= sys_days{2101y / December / 31}; d += days{1}) {
        const Date today{d};
        const FiscalYear fy = FiscalYearOf(today);
        ASSERT_TRUE(fy.FiscalStart <= today && today <= fy.FiscalStop) << DateText(today);
        ASSERT_EQ(fy.FiscalStart.month() / fy.FiscalStart.day(), October / 1);
        // The stop is worked out from the next year's start, so consecutive fiscal years leave no
        // gap and no overlap.
        ASSERT_EQ(fy.FiscalStop, DayBefore(fy.FiscalStart + years{1}));
        ASSERT_EQ(fy.HistoryWindowStart, fy.FiscalStart.year() / January / 1);
    }
}

TEST(IsWorkday, MondayToFridayWithoutHolidays)
{
    EXPECT_FALSE(IsWorkday(1998y / March / 14));  // Saturday
    EXPECT_FALSE(IsWorkday(1998y / March / 15));  // Sunday
    EXPECT_TRUE(IsWorkday(1998y / March / 16));   // Monday
    EXPECT_TRUE(IsWorkday(1998y / March / 20));   // Friday
    EXPECT_TRUE(IsWorkday(1996y / December / 25));  // Christmas on a Wednesday
}

TEST(CountWorkdays, BothEndsIncluded)
{
    struct Case {
        Date first, last;
        int workdays;
    };
    // A year of 365 days is 52 weeks, or 260 workdays, and one day more. From Wednesday, October
    // 1, 1997 the extra day is a Wednesday, which gives 261; from Sunday, October 1, 2000 it is a
    // Sunday, which gives 260. The leap year from October 2003 has two extra days, a Wednesday and
    // a Thursday, which gives 262.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(DateText(c.first) + " to " + DateText(c.last));
        EXPECT_EQ(CountWorkdays(c.first, c.last), c.workdays);
    }
}

TEST(CountWorkdays, FormulaMatchesTheWalkOnEveryShortRangeAroundLeapDays)
{
    for (const year y : {1900y, 2000y, 2001y, 2004y, 2100y}) {
        // The length is the distance between the ends, so 0 is a single day and the negative
        // values are reversed ranges. The starting days cover all weekdays, and 40 days span more
        // than five full weeks.
        for (sys_days first{y / February / 1}; first <= sys_days{y / March / 31}; first += days{1})
            for (int length = -3; length <= 40; ++length) {
                const Date last{first + days{length}};
                ASSERT_EQ(CountWorkdays(Date{first}, last), WalkWorkdays(Date{first}, last))
                    << DateText(Date{first}) << " to " << DateText(last);
            }
    }
}

TEST(CountWorkdays, FormulaMatchesTheWalkOnRandomRangesUpToFortyYears)
{
    std::mt19937 rng(19980316);
    // Three limits are used, so that ranges of a few days are tried as well as ranges of decades.
    for (const int maxDays : {14, 400, 40 * 366}) {
        for (int i = 0; i < 2000; ++i) {
            const auto [first, last] = RandomRange(rng, maxDays);
            ASSERT_EQ(CountWorkdays(first, last), WalkWorkdays(first, last))
                << DateText(first) << " to " << DateText(last);
            // A reversed range counts zero. Equal ends are left out, because swapping them gives
            // the same one-day range, which may well hold a workday.
            if (first != last) {
                ASSERT_EQ(CountWorkdays(last, first), 0) << DateText(last) << " to " << DateText(first);
            }
        }
    }
}

TEST(MakeDate, NamesOnlyCalendarDays)
{
    EXPECT_EQ(MakeDate(2, 29, 2000), Date{2000y / February / 29});
    // The arguments are month, day, year; this case would become May 3 if the first two were
    // swapped.
    EXPECT_EQ(MakeDate(3, 5, 1998), Date{1998y / March / 5});
    EXPECT_FALSE(MakeDate(2, 29, 2001));
    EXPECT_FALSE(MakeDate(2, 29, 1900));
    EXPECT_FALSE(MakeDate(4, 31, 1998));
    EXPECT_FALSE(MakeDate(13, 5, 1998));
    EXPECT_FALSE(MakeDate(0, 5, 1998));
    EXPECT_FALSE(MakeDate(-1, 5, 1998));
    EXPECT_FALSE(MakeDate(1, 0, 1998));
    EXPECT_FALSE(MakeDate(1, 256 + 1, 1998));  // would wrap to a day in a narrower type
    EXPECT_FALSE(MakeDate(256 + 1, 1, 1998));
    // The year is beyond 32767, the largest that std::chrono::year can hold.
    EXPECT_FALSE(MakeDate(1, 1, 100000));
}

TEST(MakeDate, EveryMonthOfFourCenturiesHasItsLength)
{
    constexpr int common[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int y = 1800; y <= 2200; ++y) {
        // The leap rule is spelled out here, so the expected lengths do not depend on the
        // library's calendar.
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        for (int m = 1; m <= 12; ++m) {
            const int length = common[m - 1] + (m == 2 && leap ? 1 : 0);
            // Going on to 32 gives even the months of 31 days one day that must be refused. In
            // February 2000, days 1 to 29 give a date and 30 to 32 do not.
            for (int d = 1; d <= 32; ++d) {
                const std::optional<Date> made = MakeDate(m, d, y);
                ASSERT_EQ(made.has_value(), d <= length) << m << "-" << d << "-" << y;
                if (made) {
                    ASSERT_EQ(static_cast<int>(made->year()), y);
                    ASSERT_EQ(static_cast<unsigned>(made->month()), static_cast<unsigned>(m));
                    ASSERT_EQ(static_cast<unsigned>(made->day()), static_cast<unsigned>(d));
                }
            }
        }
    }
}

} // namespace
} // namespace salary::rules
