#pragma once

#include "rules/calendar.h"

#include <optional>

namespace salary::rules {

// The days the pay totals count: from FiscalStart to today, or to DOS when the
// separation comes earlier. Days not yet worked are not paid. Empty when the
// separation lies before the fiscal year.
struct PaidDays {
    Date First;
    Date Last;

    constexpr bool Contains(Date d) const { return First <= d && d <= Last; }
};

PaidDays PaidDaysOf(std::optional<Date> dos, Date today);

} // namespace salary::rules
