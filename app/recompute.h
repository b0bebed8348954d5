#pragma once

#include "calc/employee_calc.h"
#include "model/store.h"

#include <QDate>

#include <functional>

namespace salary::app {

// How far a recompute has come: employees computed, and those whose stored results
// were current and are left as they are.
struct RecomputeCounts {
    qint64 computed = 0;
    qint64 unchanged = 0;
    qint64 read() const { return computed + unchanged; }
};

// Recomputes every employee in NAME order and stores the results in one transaction:
// all of them or none. Once they are stored, report (when given) sees each employee's
// results as stored, in NAME order: an employee whose inputs changed under the batch
// with the results computed again, one deleted meanwhile not at all. counted is told
// after each employee read; an employee read again under the batch counts again.
model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const calc::EmployeeCalc&)>& report,
                             const std::function<void(const RecomputeCounts&)>& counted = {});

}  // namespace salary::app
