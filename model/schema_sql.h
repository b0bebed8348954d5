#pragma once

#include "sql_dialect.h"

#include <QStringList>

namespace salary::model {

// The statements that create the base layout of a store, from which the upgrade steps
// go on: the three tables with their fields of the base layout, the history index,
// the access table, the version table and the employee count.
QStringList createBaseSchemaSql(SqlDialect dialect);

// A field's column as CREATE TABLE and ADD COLUMN write it: type, collation, checks.
QString columnDefinition(SqlDialect dialect, const FieldDef& field);

}  // namespace salary::model
