#pragma once

#include "model/schema.h"

#include <QString>
#include <QStringList>

namespace salary::model {

// SQLite's change log (change_log_sql.h): one trigger per table and change, reading
// who writes from the context table.
//
// The log, its context, its triggers on the three tables (logging their fields of
// that layout) and the access table, the refusal of every change of the log but a
// seal, and the masked view.
QStringList sqliteChangeLogSchemaSql(const QString& entryIdColumn, int layout);
// The triggers that log the table's rows, dropped and made again from its fields of
// that layout: for a step that adds fields.
QStringList sqliteReplaceChangeLogTriggersSql(const TableDef& table, int layout);
// The masked view made again, personal values shown as kWithheldText unless reveal
// holds (empty: never).
QString sqliteMaskedChangeLogViewSql(const QString& reveal);
// A trigger's WHEN condition: no bulk writer (recompute, import) writes now.
QString sqliteNotBulkCondition();
// The context's mark of a bulk load that checks its personal and history rows'
// employees and raises their versions itself, and a trigger's WHEN condition that no
// such load writes now.
inline constexpr const char* kDetailsCheckedColumn = "DETAILS_CHECKED";
QString sqliteDetailsUncheckedCondition();
// One entry of a change of the store's rights, written by a trigger. table is a
// literal; rowKey, action, oldValue and newValue are SQL expressions.
QString sqliteLogEntrySql(const QString& table, const QString& rowKey, const QString& action, const QString& oldValue,
                          const QString& newValue);
// The same for a table of no employee with its field named: field is an SQL
// expression (NULL for a whole row).
QString sqliteRowEntrySql(const QString& table, const QString& rowKey, const QString& field, const QString& action,
                          const QString& oldValue, const QString& newValue);

}  // namespace salary::model
