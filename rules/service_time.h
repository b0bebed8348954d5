#pragma once

#include "rules/calendar.h"

namespace salary::rules {

struct ServiceTime {
    int WorkYear = 0;   // completed years
    int WorkMonth = 0;  // completed months since the last year anniversary, 0 to 11
    int WorkDay = 0;    // days from the last month anniversary to today, both included
};

// Service since entry on duty. An anniversary in a month that lacks the entry
// day falls on that month's last day (February 28 for an entry on February 29
// in a common year). An EOD later than today gives 0, 0, 0.
ServiceTime CalcServiceTime(Date eod, Date today);

} // namespace salary::rules
