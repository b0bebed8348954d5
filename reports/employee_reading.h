#pragma once

#include "progress.h"

#include "model/store.h"

#include <QString>

#include <functional>

namespace salary::reports {

// Reads every employee's fields in NAME order, a page at a time, and gives each to
// take, which stops the reading by returning false with *error set; counts them into
// *employees and tells progress after each page. False with *error set when a read
// fails, take stops or progress cancels.
using TakeEmployee = std::function<bool(const model::EmployeeRows&, QString* error)>;
bool readEveryEmployee(model::Store& store, const model::BatchFields& fields, const Progress& progress,
                       qint64* employees, const TakeEmployee& take, QString* error);

}  // namespace salary::reports
