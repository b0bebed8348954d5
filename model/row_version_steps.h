#pragma once

#include "pg_table_names.h"
#include "schema.h"
#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace salary::model {

// A batch that computed an employee's results stores them only if the employee's
// version is still the one it read: triggers raise it with every change of an entered
// value, of the employee's own row, personal data or history.
bool versionEmployees(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

// The trigger of the table that raises the version when one of its entered fields of
// that layout changes, dropped and made again: for a step that adds fields.
QStringList replaceInputsVersionTriggerSql(SqlDialect dialect, TableId id, int layout);

// PostgreSQL: the function of the personal and history tables' triggers that raises
// their employee's version, naming SALARY as t does.
QString pgRaiseVersionFunctionSql(const PgTables& t);

}  // namespace salary::model
