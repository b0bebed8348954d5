#pragma once

#include "pg_table_names.h"
#include "schema.h"
#include "sql_dialect.h"

#include <QStringList>

namespace salary::model {

// The change log: one entry per changed entered field, or per inserted or deleted
// row, or per bulk command, written by triggers in the transaction of the change.
inline constexpr const char* kChangeLogTable = "SALARY_CHANGE_LOG";
// What the log shows a user without the update right: personal values hidden.
inline constexpr const char* kMaskedChangeLogView = "SALARY_CHANGE_LOG_MASKED";
// SQLite: who and from where the program writes, one row for the length of its
// write transaction. PostgreSQL keeps the same in transaction-local settings.
inline constexpr const char* kChangeContextTable = "SALARY_CHANGE_CONTEXT";
// PostgreSQL: an empty table whose lock orders the writers of the log, so that
// entries are numbered in the order their transactions commit. A lock table, not an
// advisory lock: LOCK TABLE takes no snapshot, so a snapshot transaction that locks
// first sees every entry committed before it.
inline constexpr const char* kChangeOrderTable = "SALARY_CHANGE_LOG_ORDER";
// PostgreSQL: the transactions of bulk writers, whose row changes log no field
// entries. Only the owner's functions write it, and a transaction listed here cannot
// commit without its summary entry: no role can change rows unlogged.
inline constexpr const char* kBulkWritesTable = "SALARY_CHANGE_BULK";

// The log's columns in the order a seal covers them, the seal itself last.
inline constexpr const char* kChangeLogColumns[] = {
    "ENTRY_ID", "CHANGED_AT", "OS_USER", "DB_USER", "SOURCE",    "TABLE_NAME",
    "EMPLOYEE", "ROW_KEY",    "FIELD",   "ACTION",  "OLD_VALUE", "NEW_VALUE",
};
inline constexpr const char* kSealColumn = "SEAL";

// Fields that follow from the entered fields and are not logged one by one.
bool isComputedField(const char* field);

// The log, its context, its triggers on the three tables (logging their fields of
// that layout) and the access table, the refusal of every change of the log but a
// seal, and the masked view. schema: on PostgreSQL, the schema the store's tables
// are in.
QStringList changeLogSchemaSql(SqlDialect dialect, const QString& schema, int layout);
// The triggers that log the table's rows, dropped and made again from its fields of
// that layout: for a step that adds fields.
QStringList replaceChangeLogTriggersSql(SqlDialect dialect, const TableDef& table, int layout);
// PostgreSQL: the function the three tables' row triggers log through, made again
// (CREATE OR REPLACE) for a column of the store's own that it leaves out of the log.
QString pgRowChangeFunctionSql(const QString& schema);
// PostgreSQL: the functions that write the log (the triggers' and the bulk writers'
// ones, and the sealing), as CREATE statements, naming the store's tables as t does.
QStringList pgLogFunctionsSql(const QString& schema, const PgTables& t);
// PostgreSQL: how a function of the store runs with its owner's rights, its names
// fixed to the store's schema.
QString pgOwnersRights(const QString& schema);
// A trigger's condition: no bulk writer (recompute, import) writes now. SQLite: for a
// WHEN clause; PostgreSQL: its opposite, for a function's body.
QString sqliteNotBulkCondition();
QString pgInBulkCondition(const PgTables& t = {});

// The masked view made again: personal values of SALPERS shown as kWithheldText
// unless reveal, an SQL condition evaluated for the reader, holds (empty: never).
QString maskedChangeLogViewSql(SqlDialect dialect, const QString& reveal);
// One entry of a change of the store's rights, written by a trigger (SQLite) or a
// function of the owner (PostgreSQL, lock included). table is a literal; rowKey,
// action, oldValue and newValue are SQL expressions.
QString sqliteLogEntrySql(const QString& table, const QString& rowKey, const QString& action, const QString& oldValue,
                          const QString& newValue);
QString pgLogEntrySql(const PgTables& t, const QString& table, const QString& rowKey, const QString& action, const QString& oldValue,
                      const QString& newValue);
// The same for a table of no employee with its field named: field is an SQL
// expression (NULL for a whole row).
QString sqliteRowEntrySql(const QString& table, const QString& rowKey, const QString& field, const QString& action,
                          const QString& oldValue, const QString& newValue);
QString pgRowEntrySql(const PgTables& t, const QString& table, const QString& rowKey, const QString& field,
                      const QString& action, const QString& oldValue, const QString& newValue);
// PostgreSQL: the digests of a table's entered values (value_digest.h) as they are,
// computed by the server with the caller's rights; and the function a bulk writer
// logs them through, in the transaction of its write.
QString pgValueDigestsFunctionSql(const QString& schema);
QString pgLogDigestFunctionSql(const QString& schema);

}  // namespace salary::model
