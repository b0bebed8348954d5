#pragma once

#include "schema.h"

#include <QString>

namespace salary::model {

// The two SQL engines a store runs on. Everything that differs between them is here;
// all other SQL is written once for both.
enum class SqlDialect { Sqlite, Postgres };

QString qtDriverName(SqlDialect dialect);
QString columnType(SqlDialect dialect, const FieldDef& field);
// NAME must sort in byte order in both engines: SQLite's BINARY does, PostgreSQL needs "C".
QString nameCollation(SqlDialect dialect);
QString rowIdColumnDefinition(SqlDialect dialect, const QString& column);
// A NAME column with its ASCII capitals made small, as the find index folds it, so
// that the index serves a comparison with a name folded by foldedForFind. Names that
// fold alike are one employee's name.
QString foldedNameSql(SqlDialect dialect, const QString& column);
// Takes the write lock at once, so that a second writer waits for the busy timeout
// instead of failing when it upgrades a read lock.
QString beginWriteSql(SqlDialect dialect);
// Triggers that keep the employee count of kCountTable as SALARY rows come and go.
QStringList employeeCountTriggersSql(SqlDialect dialect);
// One bound parameter: the table name; yields a row when the table exists.
QString tableExistsSql(SqlDialect dialect);
// Two bound parameters, the table and column names; yields a row when the table has
// the column.
QString columnExistsSql(SqlDialect dialect);

}  // namespace salary::model
