#pragma once

#include "model/store.h"
#include "rules/calendar.h"

#include <QDate>

#include <functional>
#include <optional>
#include <vector>

namespace salary::app {

struct RecomputedRow {
    std::optional<QDate> Date_History;
    std::optional<double> Total_Paid;  // empty for a row without a date
};

// One employee's results; an empty value was not computed and stays as stored.
struct RecomputedEmployee {
    QString NAME;
    double WorkYearCalc = 0;
    std::optional<double> WorkYear, WorkMonth, WorkDay;  // when EOD is set
    std::optional<double> TotalPay, TotalNet;            // when there are history rows
    std::vector<RecomputedRow> history;             // in date order
};

// The stored calculations of one employee as of today, by the forms' rules without
// their panel guards.
RecomputedEmployee RecomputeEmployee(const model::EmployeeRows& rows, rules::Date today);

// Recomputes every employee in NAME order and stores the results in one transaction:
// all of them or none. report sees each employee's results as they are computed.
model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const RecomputedEmployee&)>& report);

}  // namespace salary::app
