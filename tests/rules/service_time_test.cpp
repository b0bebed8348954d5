/*
 * Checks CalcServiceTime, which splits the time from an entry date to today into whole years,
 * whole months and remaining days. Fixed cases go through Check; random ones are compared with
 * WalkServiceTime, a slow count used only for entry days up to 28. Later entry days are covered by
 * fixed cases and by a sweep that checks ranges alone. The day count includes both ends, so an
 * anniversary is day 1.
 */
#include "rules/service_time.h"

#include "date_text.h"

#include <gtest/gtest.h>

#include <random>

namespace salary::rules {
namespace {

using namespace std::chrono;
using testing::DateText;

struct Case {
    Date eod, today;
    int years, months, days;
};

void Check(const Case& c)
{
    SCOPED_TRACE("EOD " + DateText(c.eod) + ", today " + DateText(c.today));
    const ServiceTime t = CalcServiceTime(c.eod, c.today);
    EXPECT_EQ(t.WorkYear, c.years);
    EXPECT_EQ(t.WorkMonth, c.months);
    EXPECT_EQ(t.WorkDay, c.days);
}

TEST(CalcServiceTime, EntryDaysEveryMonthHas)
{
    // From June 15, 1990, seven years reach June 15, 1997 and nine months more reach March 15,
    // 1998; the 15th and 16th make two days. An entry after today gives zeros throughout.
    const Case cases[] = {
        {1990y / June / 15, 1998y / March / 16, 7, 9, 2},
        {1990y / March / 16, 1998y / March / 16, 8, 0, 1},
        {1990y / November / 20, 1998y / November / 19, 7, 11, 31},
        {1990y / November / 20, 1998y / November / 20, 8, 0, 1},
        {1997y / December / 15, 1998y / January / 14, 0, 0, 31},
        {1997y / December / 15, 1998y / January / 15, 0, 1, 1},
        {1998y / March / 16, 1998y / March / 16, 0, 0, 1},
        {1998y / April / 1, 1998y / March / 16, 0, 0, 0},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(CalcServiceTime, AnniversaryInAShortMonthFallsOnItsLastDay)
{
    // Anniversaries are reckoned from the entry day itself, not from a shortened one before it:
    // January 31 plus two months is March 31, so April 5 is day 6. Going on from February 29 would
    // give March 29 and day 8.
    const Case cases[] = {
        {2000y / March / 31, 2001y / January / 5, 0, 9, 6},
        {2001y / January / 30, 2001y / March / 5, 0, 1, 6},
        {2000y / February / 29, 2001y / March / 1, 1, 0, 2},
        {2000y / February / 29, 2002y / February / 28, 2, 0, 1},
        {2000y / January / 31, 2000y / April / 5, 0, 2, 6},
        {1999y / August / 31, 2000y / March / 1, 0, 6, 2},
        {2000y / February / 29, 2004y / March / 1, 4, 0, 2},
        {2000y / January / 31, 2005y / February / 15, 5, 0, 16},
        {2000y / February / 29, 2001y / February / 27, 0, 11, 30},
        {2000y / January / 31, 2000y / February / 29, 0, 1, 1},
    };
    for (const Case& c : cases)
        Check(c);
}

// Counting by walking the calendar and watching for the entry day and month,
// which is exact whenever every month has the entry day.
ServiceTime WalkServiceTime(Date eod, Date today)
{
    ServiceTime t;
    // Starts the day after entry, so that the entry date itself does not count as a year. With
    // today before entry, none of the three loops runs.
    for (sys_days d = sys_days{eod} + days{1}; d <= sys_days{today}; d += days{1}) {
        const Date day{d};
        if (day.month() == eod.month() && day.day() == eod.day())
            ++t.WorkYear;
    }
    // Adding years or months keeps the day number, so the result is sure to be a real date only
    // while the entry day is 28 or less.
    const Date yearAnniversary{eod.year() + years{t.WorkYear}, eod.month(), eod.day()};
    for (sys_days d = sys_days{yearAnniversary} + days{1}; d <= sys_days{today}; d += days{1})
        if (Date{d}.day() == eod.day())
            ++t.WorkMonth;
    const Date monthAnniversary = yearAnniversary + months{t.WorkMonth};
    for (sys_days d{monthAnniversary}; d <= sys_days{today}; d += days{1})
        ++t.WorkDay;
    return t;
}

TEST(CalcServiceTime, MatchesTheCalendarWalkForEntryDaysOneToTwentyEight)
{
    std::mt19937 rng(19900615);
    std::uniform_int_distribution<int> entryDay(0, 365 * 120);
    std::uniform_int_distribution<int> served(-40, 365 * 12);
    for (int i = 0; i < 3000; ++i) {
        sys_days eod = sys_days{1900y / January / 1} + days{entryDay(rng)};
        // Days 29 to 31 move back to 26 to 28, where the walk is exact.
        if (Date{eod}.day() > day{28})
            eod -= days{3};
        const Date today{eod + days{served(rng)}};
        const ServiceTime expected = WalkServiceTime(Date{eod}, today);
        const ServiceTime actual = CalcServiceTime(Date{eod}, today);
        ASSERT_EQ(actual.WorkYear, expected.WorkYear) << DateText(Date{eod}) << " to " << DateText(today);
        ASSERT_EQ(actual.WorkMonth, expected.WorkMonth) << DateText(Date{eod}) << " to " << DateText(today);
        ASSERT_EQ(actual.WorkDay, expected.WorkDay) << DateText(Date{eod}) << " to " << DateText(today);
    }
}

TEST(CalcServiceTime, StaysInRangeForEveryEntryDay)
{
    // Every entry day of a leap and a common year, every today of the next six years.
    for (sys_days eod{1999y / January / 1}; eod <= sys_days{2000y / December / 31}; eod += days{1})
        for (sys_days today = eod; today <= eod + days{6 * 366}; today += days{7}) {
            // Today starts at the entry day and advances by weeks, so at least one day has been
            // served; a twelfth month would already be a year.
            const ServiceTime t = CalcServiceTime(Date{eod}, Date{today});
            ASSERT_TRUE(t.WorkMonth >= 0 && t.WorkMonth <= 11 && t.WorkDay >= 1 && t.WorkDay <= 31)
                << DateText(Date{eod}) << " to " << DateText(Date{today});
        }
}

} // namespace
} // namespace salary::rules
