#pragma once

#include "rules/calendar.h"

namespace salary::rules {

// The pay for the workdays from first to last, both included, out of a yearly
// base pay: 2087 paid hours a year, 8 hours a workday. Nothing is rounded.
double CalcPayPeriod(double basePay, Date first, Date last);

} // namespace salary::rules
