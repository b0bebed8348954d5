#pragma once

#include "rules/calendar.h"

#include <optional>

namespace salary::rules {

// An edit of one history row's Award_Amount; blank amounts count 0.
struct AwardEdit {
    std::optional<double> TotalPay;      // the employee's TotalPay before the edit
    std::optional<double> OldAmount;     // the award when the user arrived in the field
    std::optional<double> Award_Amount;  // the award now
    std::optional<Date> Date_History;    // the edited row's date
    std::optional<Date> DOS;
    Date Today;
};

// TotalPay moved by the new award minus the old one, or nothing when TotalPay
// stays as it is: the amount did not change, or the row lies outside the days
// the pay totals count (so its award is not in TotalPay either way). A current
// TotalPay stays equal to what CalcFiscalYearPay would give.
std::optional<double> AdjustTotalPayForAward(const AwardEdit& edit);

} // namespace salary::rules
