#pragma once

#include "model/schema.h"

#include <QStringList>

namespace salary::model::postgres {

// From the layout that logs inserted and deleted rows once per statement
// (PostgresEngine::logRowsPerStatement): the row trigger that logs the table's
// changed fields, dropped and made again from its fields of that layout, for a step
// that adds fields. The statement triggers log whole rows, whatever their fields.
QStringList pgReplaceUpdateLogTriggerSql(const TableDef& table, int layout);

}  // namespace salary::model::postgres
