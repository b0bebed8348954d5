#pragma once

#include "rules/calendar.h"

#include <optional>

namespace salary::rules {

struct WorkYearFraction {
    int WorkCount = 0;        // workdays worked from the range start to the count stop
    int DayCount = 0;         // workdays from the range start to FiscalStop
    double WorkYearCalc = 0;  // WorkCount / DayCount to two places; 0 when DayCount is 0
};

// The share of the current fiscal year's workdays that the employee has worked,
// counted from FiscalStart, or from EOD when the employee entered later.
WorkYearFraction CalcWorkYearFraction(std::optional<Date> eod, std::optional<Date> dos, Date today);

} // namespace salary::rules
