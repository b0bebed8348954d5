#pragma once

#include "sql_dialect.h"

#include <QStringList>

namespace salary::model {

// The statements that create the base layout of a store, from which the upgrade steps
// go on: the three tables from the definition, the history index, the access table,
// the version table and the employee count.
QStringList createBaseSchemaSql(SqlDialect dialect);

}  // namespace salary::model
