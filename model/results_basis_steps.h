#pragma once

#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>

namespace salary::model {

// What each employee's stored results were computed from (kResultsVersionColumn,
// kResultsForColumn), so that a batch need not compute again what has not changed. A
// write of a result by anything but a batch forgets it: the next batch computes that
// employee again.
bool keepResultsBasis(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

}  // namespace salary::model
