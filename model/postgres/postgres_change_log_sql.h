#pragma once

#include "pg_table_names.h"
#include "model/schema.h"

#include <QString>
#include <QStringList>

namespace salary::model {

// PostgreSQL's change log (change_log_sql.h): functions owned by the store's owner,
// run with its rights, so that no other role needs any right on the log.
//
// The log, its order lock, its functions and triggers on the three tables (logging
// their fields of that layout) and the access table, the refusal of every change of
// the log but a seal, and the masked view. schema: the schema the store's tables are
// in.
QStringList pgChangeLogSchemaSql(const QString& schema, int layout);
// The trigger that logs the table's rows, dropped and made again from its fields of
// that layout: for a step that adds fields.
QStringList pgReplaceChangeLogTriggersSql(const TableDef& table, int layout);
// The masked view made again, personal values shown as kWithheldText unless reveal,
// an SQL condition evaluated for the reader, holds (empty: never).
QString pgMaskedChangeLogViewSql(const QString& reveal);
// The function the three tables' row triggers log through, made again (CREATE OR
// REPLACE) for a column of the store's own that it leaves out of the log.
QString pgRowChangeFunctionSql(const QString& schema);
// The functions that write the log (the triggers' and the bulk writers' ones, and the
// sealing), as CREATE statements, naming the store's tables as t does.
QStringList pgLogFunctionsSql(const QString& schema, const PgTables& t);
// How a function of the store runs with its owner's rights, its names fixed to the
// store's schema.
QString pgOwnersRights(const QString& schema);
// For a function's body: a bulk writer (recompute, import) writes now.
QString pgInBulkCondition(const PgTables& t = {});
// One entry of a change of the store's rights, written by a function of the owner,
// lock included. table is a literal; rowKey, action, oldValue and newValue are SQL
// expressions.
QString pgLogEntrySql(const PgTables& t, const QString& table, const QString& rowKey, const QString& action, const QString& oldValue,
                      const QString& newValue);
// The digests of a table's entered values (value_digest.h) as they are, computed by
// the server with the caller's rights; and the function a bulk writer logs them
// through, in the transaction of its write.
QString pgValueDigestsFunctionSql(const QString& schema);
QString pgLogDigestFunctionSql(const QString& schema);

}  // namespace salary::model
