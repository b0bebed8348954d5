#pragma once

#include "model/store.h"
#include "rules/calendar.h"
#include "rules/fiscal_pay.h"

#include <vector>

namespace salary::calc {

// A change of pay the history does not hold yet, such as a step increase a pay
// schedule brings due: from its date on the employee is paid PerDay.
struct DueIncrease {
    rules::Date Date;
    double PerDay = 0;
};
using DueIncreases = std::vector<DueIncrease>;

// What each history row of rows (holding fields(), history in historyOf order) pays
// over the days first to last of one fiscal year, both included, in the order of
// rows.history: the pay totals closing on last less the same closing on the day
// before first, so that the parts of a year add up to the year to the cent. Rows dated
// ahead pay from their dates and pay ends at DOS, as the totals have it. A due increase
// pays from its date at its rate as if it were a history row, and what it pays is
// charged to the row in force before it (the first row when none is). A first day
// before the fiscal year of last counts from its FiscalStart; nothing is paid when
// first is later than last.
std::vector<rules::RowPay> RowsPaidBetween(const model::EmployeeRows& rows, rules::Date first, rules::Date last,
                                           const DueIncreases& due = {});

}  // namespace salary::calc
