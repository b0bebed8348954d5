#pragma once

#include "pg_table_names.h"
#include "sql_dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace salary::model {

// Upgrade steps for reading the employees by position and by the start of the name.

// A version of the name order beside the employee count, raised by the same triggers
// whenever an employee comes, goes or is renamed: what is known of positions stays
// good while it is unchanged.
bool keepNameOrderVersion(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

// An index of the names without regard to letter case, for the find box.
// PostgreSQL: the functions that move the employee count and the name order's
// version, naming the counter's table as t does.
QStringList pgCountFunctionsSql(const PgTables& t);

bool indexNamesForFind(QSqlQuery& q, SqlDialect dialect, int layout, QString* error);

}  // namespace salary::model
