#pragma once

#include "model/record.h"

#include <QDate>

#include <vector>

namespace salary::bench {

// The day the generated office is computed on.
inline const QDate kToday(1998, 3, 16);

// Employees who entered up to 40 years before today, one in ten separated, with
// historyRows rates and awards each over the three years before today. The same rows
// on every call.
std::vector<model::Record> generateOffice(int employees, int historyRows);

}  // namespace salary::bench
