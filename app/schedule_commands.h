#pragma once

#include "options.h"

#include <QTextStream>

#include <vector>

namespace salary::app {

// salary schedule: lists the store's pay schedule; import FILE replaces it by a
// schedule CSV (pay_schedule_csv.h) in one logged transaction, for holders of the
// update right; apply --effective DAY gives every employee whose grade and step the
// schedule has a row for, effective that day, a history row at its rate.
const std::vector<DeclaredOption>& scheduleOptions();
QString scheduleUsage();
int schedule(const CommonOptions& o, QTextStream& out, QTextStream& err);

}  // namespace salary::app
