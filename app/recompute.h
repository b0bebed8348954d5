#pragma once

#include "calc/employee_calc.h"
#include "model/store.h"

#include <QDate>

#include <functional>

namespace salary::app {

// Recomputes every employee in NAME order and stores the results in one transaction:
// all of them or none. Once they are stored, report sees each employee's results as
// stored, in NAME order: an employee whose inputs changed under the batch with the
// results computed again, one deleted meanwhile not at all.
model::WriteResult Recompute(model::Store& store, QDate today,
                             const std::function<void(const calc::EmployeeCalc&)>& report);

}  // namespace salary::app
