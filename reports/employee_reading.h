#pragma once

#include "progress.h"

#include "model/store.h"

#include <QString>

#include <functional>

namespace salary::reports {

// Reads every employee's fields in NAME order, a page at a time, and gives each to
// take; counts them into *employees and tells progress after each page. False with
// *error set when a read fails or progress cancels.
bool readEveryEmployee(model::Store& store, const model::BatchFields& fields, const Progress& progress,
                       qint64* employees, const std::function<void(const model::EmployeeRows&)>& take,
                       QString* error);

}  // namespace salary::reports
