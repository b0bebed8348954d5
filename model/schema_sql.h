#pragma once

#include "schema.h"

#include <QStringList>

namespace salary::model {

class Engine;

// The statements that create the base layout of a store, from which the upgrade steps
// go on: the three tables with their fields of the base layout, the history index,
// the access table, the version table and the employee count.
QStringList createBaseSchemaSql(const Engine& engine);

// A field's column as CREATE TABLE and ADD COLUMN write it: type, collation, checks.
QString columnDefinition(const Engine& engine, const FieldDef& field);

}  // namespace salary::model
