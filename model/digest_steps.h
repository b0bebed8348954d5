#pragma once

#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>

namespace salary::model {

// The step that starts the digest of the entered values (value_digest.h): on
// PostgreSQL the function bulk writers log theirs through; and, for a store that has
// rows or entries already, one entry per table with the digest as the step finds it,
// which the log's later entries carry forward.
bool keepValueDigests(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

}  // namespace salary::model
