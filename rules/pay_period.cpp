/*
 * Turns yearly base pay into pay for a span of workdays: 20870 gives 80 a workday.
 */
#include "rules/pay_period.h"

namespace salary::rules {

double CalcPayPeriod(double basePay, Date first, Date last)
{
    constexpr double paidHoursPerYear = 2087;
    constexpr double hoursPerWorkday = 8;
    return basePay / paidHoursPerYear * hoursPerWorkday * CountWorkdays(first, last);
}

} // namespace salary::rules
