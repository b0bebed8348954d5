#pragma once

#include "pg_table_names.h"

#include <QString>
#include <QStringList>

namespace salary::model::postgres {

// The functions that steps make, and later steps make again naming the store's tables
// with their schema (nameTablesWithTheirSchema), naming the tables as t does.

// The functions that move the employee count and the name order's version.
QStringList pgCountFunctionsSql(const PgTables& t);
// The function of the personal and history tables' triggers that raises their
// employee's version.
QString pgRaiseVersionFunctionSql(const PgTables& t);
// The functions of the triggers that forget the results' basis when a result is
// written outside a batch.
QStringList pgResultsWrittenFunctionsSql(const QString& schema, const PgTables& t);

// The store's triggers as they are, a digest each of the trigger and its function:
// rows of trigger, table, enabled and digest; and the list kept of them as made.
inline constexpr const char* kTriggerListTable = "SALARY_TRIGGER_LIST";
inline constexpr const char* kTriggerDigestsFunction = "salary_trigger_digests()";

}  // namespace salary::model::postgres
