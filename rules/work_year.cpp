#include "rules/work_year.h"

#include <algorithm>

namespace salary::rules {

namespace {

// Rounds a non-negative quotient half away from zero to two places, in
// integers, so that a quotient such as 1/8 lands on 0.13 and not below it.
double HundredthsOf(int numerator, int denominator)
{
    const long long hundredths = (200LL * numerator + denominator) / (2LL * denominator);
    return static_cast<double>(hundredths) / 100.0;
}

} // namespace

WorkYearFraction CalcWorkYearFraction(std::optional<Date> eod, std::optional<Date> dos, Date today)
{
    const FiscalYear fiscal = FiscalYearOf(today);
    const Date rangeStart = eod ? std::max(*eod, fiscal.FiscalStart) : fiscal.FiscalStart;
    // Days after today are not worked yet, even when a separation is recorded in advance.
    const Date countStop = dos ? std::min(*dos, today) : today;

    WorkYearFraction result;
    result.DayCount = CountWorkdays(rangeStart, fiscal.FiscalStop);
    result.WorkCount = CountWorkdays(rangeStart, countStop);
    if (result.DayCount > 0)
        result.WorkYearCalc = HundredthsOf(result.WorkCount, result.DayCount);
    return result;
}

} // namespace salary::rules
