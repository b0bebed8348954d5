#pragma once

#include "schema.h"

#include <QString>

namespace salary::model {

// A batch that computed an employee's results stores them only if the employee's
// version is still the one it read: triggers raise it with every change of an entered
// value, of the employee's own row, personal data or history (each engine's
// versionEmployees and replaceInputsVersionTriggerSql make them).

// The table's fields of that layout that are not among the results, quoted and
// joined: what the version trigger of the table watches; empty for SALPERS, whose
// every change counts.
QString versionInputColumns(TableId id, int layout);

// The name of the trigger that raises the version when an entered field changes.
QString versionTriggerName(TableId id);

}  // namespace salary::model
