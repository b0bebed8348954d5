/*
 * Forwards each call to the engine that engineFor returns for the dialect, so code that holds only
 * an SqlDialect gets the same SQL as code that works with an Engine. Nothing is stored or decided
 * here: a difference between SQLite and PostgreSQL belongs in the engines themselves.
 */
#include "sql_dialect.h"

#include "engines.h"

#include <QStringList>

namespace salary::model {

QString qtDriverName(SqlDialect dialect) { return engineFor(dialect).qtDriverName(); }
QString columnType(SqlDialect dialect, const FieldDef& field) { return engineFor(dialect).columnType(field); }
QString nameCollation(SqlDialect dialect) { return engineFor(dialect).nameCollation(); }
QString foldedNameSql(SqlDialect dialect, const QString& column) { return engineFor(dialect).foldedNameSql(column); }
QString rowIdColumnDefinition(SqlDialect dialect, const QString& column) {
    return engineFor(dialect).rowIdColumnDefinition(column);
}
QString beginWriteSql(SqlDialect dialect) { return engineFor(dialect).beginWriteSql(); }
QString tableExistsSql(SqlDialect dialect) { return engineFor(dialect).tableExistsSql(); }
QString columnExistsSql(SqlDialect dialect) { return engineFor(dialect).columnExistsSql(); }
QStringList employeeCountTriggersSql(SqlDialect dialect) { return engineFor(dialect).employeeCountTriggersSql(); }

}  // namespace salary::model
