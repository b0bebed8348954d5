#pragma once

#include "sql_dialect.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

namespace salary::model {

// The store's triggers against what its layout made: one line for each that is
// missing, disabled or different, naming it; empty when every one is as made. On
// SQLite what is made is what the layout's steps make in a new store; on PostgreSQL the
// list the store kept when its layout was last made (kTriggerListTable), each trigger
// compared by a digest of its definition and its function's.
std::optional<QStringList> changedTriggers(const QSqlDatabase& db, SqlDialect dialect, QString* error);

}  // namespace salary::model
