#pragma once

#include "pg_table_names.h"
#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace salary::model {

// What each employee's stored results were computed from (kResultsVersionColumn,
// kResultsForColumn), so that a batch need not compute again what has not changed. A
// write of a result by anything but a batch forgets it: the next batch computes that
// employee again.
bool keepResultsBasis(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

// PostgreSQL: the functions of the triggers that forget the basis when a result is
// written outside a batch, naming the store's tables as t does.
QStringList pgResultsWrittenFunctionsSql(const QString& schema, const PgTables& t);

}  // namespace salary::model
