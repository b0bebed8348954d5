/*
 * Checks that CalcPayPeriod turns a salary and a date range, both ends included, into pay for
 * eight hours per workday, left unrounded, and into zero where the range holds no workday.
 */
#include "rules/pay_period.h"

#include <gtest/gtest.h>

namespace salary::rules {
namespace {

using namespace std::chrono;

TEST(CalcPayPeriod, PaysEightHoursOfEachWorkdayUnrounded)
{
    // Ten workdays make 80 hours, and 1600.00 / 80 is 20.00 an hour, which is 41740.00 / 2087.
    EXPECT_DOUBLE_EQ(CalcPayPeriod(41740.00, 1998y / March / 2, 1998y / March / 13), 1600.00);
    EXPECT_NEAR(CalcPayPeriod(50000.00, 1998y / March / 2, 1998y / March / 13), 1916.626736, 1e-6);
    EXPECT_NE(CalcPayPeriod(50000.00, 1998y / March / 2, 1998y / March / 13), 1916.63);
}

TEST(CalcPayPeriod, RangesWithoutWorkdaysPayNothing)
{
    EXPECT_DOUBLE_EQ(CalcPayPeriod(41740.00, 1998y / March / 11, 1998y / March / 11), 160.00);  // one Wednesday
    EXPECT_EQ(CalcPayPeriod(41740.00, 1998y / March / 14, 1998y / March / 14), 0);              // a Saturday
    EXPECT_EQ(CalcPayPeriod(41740.00, 1998y / March / 14, 1998y / March / 15), 0);              // a weekend
    EXPECT_EQ(CalcPayPeriod(41740.00, 1998y / March / 13, 1998y / March / 2), 0);               // reversed
}

} // namespace
} // namespace salary::rules
