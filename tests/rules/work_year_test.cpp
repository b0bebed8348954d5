/*
 * Checks CalcWorkYearFraction, which divides the workdays served so far in today's fiscal year,
 * October 1 to September 30, by the workdays available in it, and rounds to two places. An entry
 * date inside the year moves the start of both counts, while a separation date cuts only the
 * served one. Check compares the counts too, since different counts can round to the same
 * fraction.
 */
#include "rules/work_year.h"

#include "date_text.h"

#include <gtest/gtest.h>

namespace salary::rules {
namespace {

using namespace std::chrono;
using testing::DateText;

struct Case {
    std::optional<Date> eod, dos;
    Date today;
    int workCount, dayCount;
    double stored;
};

void Check(const Case& c)
{
    SCOPED_TRACE("EOD " + DateText(c.eod) + ", DOS " + DateText(c.dos) + ", today " + DateText(c.today));
    const WorkYearFraction f = CalcWorkYearFraction(c.eod, c.dos, c.today);
    EXPECT_EQ(f.WorkCount, c.workCount);
    EXPECT_EQ(f.DayCount, c.dayCount);
    EXPECT_EQ(f.WorkYearCalc, c.stored);
}

constexpr Date kToday = 1998y / March / 16;

TEST(CalcWorkYearFraction, FiscalYear1998)
{
    // Entry on January 5 and separation on February 27 give 40 / 193 = 0.207, stored as 0.21.
    const Case cases[] = {
        {{}, {}, kToday, 119, 261, 0.46},
        {1990y / June / 1, {}, kToday, 119, 261, 0.46},
        {1998y / January / 5, {}, kToday, 51, 193, 0.26},
        {{}, 1998y / February / 27, kToday, 108, 261, 0.41},
        {1998y / January / 5, 1998y / February / 27, kToday, 40, 193, 0.21},
        {{}, 1998y / September / 30, kToday, 119, 261, 0.46},
        {{}, 1997y / August / 15, kToday, 0, 261, 0},
        {1998y / April / 1, {}, kToday, 0, 131, 0},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(CalcWorkYearFraction, SeparationRecordedAheadCountsOnlyDaysUpToToday)
{
    Check({{}, 1998y / June / 30, kToday, 119, 261, 0.46});
    Check({{}, 1998y / September / 29, kToday, 119, 261, 0.46});
}

TEST(CalcWorkYearFraction, NoWorkdayLeftInTheYearStoresZero)
{
    // Entry after the last workday of the year leaves a divisor of zero, and the fraction must
    // then be 0.
    Check({1998y / October / 5, {}, kToday, 0, 0, 0});
    // Entry on the Saturday before a FiscalStop that falls on a Sunday.
    Check({2001y / September / 29, {}, 2001y / March / 16, 0, 0, 0});
}

TEST(CalcWorkYearFraction, FollowsTodayAcrossTheYear)
{
    Check({{}, {}, 1998y / September / 30, 261, 261, 1});
    // October 1 opens a new fiscal year: 1 / 261 rounds to 0.
    Check({{}, {}, 1998y / October / 1, 1, 261, 0});
    Check({{}, {}, 1998y / March / 13, 118, 261, 0.45});
    Check({{}, {}, 1998y / March / 14, 118, 261, 0.45});
    Check({{}, {}, 1998y / March / 15, 118, 261, 0.45});
}

TEST(CalcWorkYearFraction, HalfHundredthRoundsAwayFromZero)
{
    // Eight workdays from Monday, September 21, 1998 to FiscalStop.
    constexpr Date eod = 1998y / September / 21;
    // Eighths are exact in binary, so these are true ties; rounding to even would give 0.12 here
    // and 0.62 for 5 / 8.
    Check({eod, {}, 1998y / September / 21, 1, 8, 0.13});
    Check({eod, {}, 1998y / September / 23, 3, 8, 0.38});
    Check({eod, {}, 1998y / September / 25, 5, 8, 0.63});
    Check({eod, {}, 1998y / September / 29, 7, 8, 0.88});
}

} // namespace
} // namespace salary::rules
