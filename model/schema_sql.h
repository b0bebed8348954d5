#pragma once

#include "sql_dialect.h"

#include <QStringList>

namespace salary::model {

// The statements that create an empty store: the three tables from the definition,
// the history index, the access table and the version marker.
QStringList createSchemaSql(SqlDialect dialect);

}  // namespace salary::model
