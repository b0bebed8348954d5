#pragma once

#include "schema.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace salary::model {

// The change log: one entry per changed entered field, or per inserted or deleted
// row, or per bulk command, written by triggers in the transaction of the change.
// Each engine writes its own schema of it (Engine::changeLogSchemaSql); what both
// build on is here.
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
QStringList computedFieldNames();

// The fields the table's triggers log, as the layout has them.
QStringList loggedFields(const TableDef& table, int layout);
// Texts as SQL literals, with commas between: 'A', 'B'.
QString sqlTextList(const QStringList& texts);
// The log's table, its ENTRY_ID column as the engine defines it.
QString createChangeLogSql(const QString& entryIdColumn);

// The masked view of the log: personal fields of SALPERS shown as hidden, in a field
// entry and in the fields of an inserted or deleted row alike, unless reveal (an SQL
// condition evaluated for the reader; empty for never) holds. withoutPersonal: a
// column's JSON text of a row without its personal fields, in the engine's SQL.
QString maskedChangeLogViewSql(const std::function<QString(const char* column)>& withoutPersonal,
                               const QString& hidden, const QString& reveal);
// What the log's first layout showed for a hidden value; later layouts show
// kWithheldText.
inline constexpr const char* kFirstHiddenText = "(hidden)";

}  // namespace salary::model
