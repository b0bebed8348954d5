#include "sql_dialect.h"

#include "sql_names.h"

#include <QStringList>

namespace salary::model {

QString qtDriverName(SqlDialect dialect) {
    return dialect == SqlDialect::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString columnType(SqlDialect dialect, const FieldDef& field) {
    switch (field.type) {
    case FieldType::Alpha: return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::Date:
        return dialect == SqlDialect::Sqlite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    case FieldType::Logical: return QStringLiteral("SMALLINT");
    case FieldType::Number:
    case FieldType::Money: return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Bcd: return QStringLiteral("NUMERIC(32,%1)").arg(kBcdDecimals);
    }
    return {};
}

QString nameCollation(SqlDialect dialect) {
    return dialect == SqlDialect::Sqlite ? QString() : QStringLiteral(" COLLATE \"C\"");
}

QString foldedNameSql(SqlDialect dialect, const QString& column) {
    return dialect == SqlDialect::Sqlite ? column + QStringLiteral(" COLLATE NOCASE")
                                         : QStringLiteral("lower(%1)").arg(column);
}

QString rowIdColumnDefinition(SqlDialect dialect, const QString& column) {
    // AUTOINCREMENT: a deleted row's id is never given to a new row, so a stale id
    // read by another program can never match a different entry.
    return dialect == SqlDialect::Sqlite ? column + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                                         : column + QStringLiteral(" BIGSERIAL PRIMARY KEY");
}

QString beginWriteSql(SqlDialect dialect) {
    return dialect == SqlDialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString tableExistsSql(SqlDialect dialect) {
    return dialect == SqlDialect::Sqlite
               ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?")
               : QStringLiteral("SELECT 1 FROM information_schema.tables"
                                " WHERE table_schema = current_schema() AND table_name = ?");
}

QString columnExistsSql(SqlDialect dialect) {
    return dialect == SqlDialect::Sqlite
               ? QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?")
               : QStringLiteral("SELECT 1 FROM information_schema.columns"
                                " WHERE table_schema = current_schema() AND table_name = ? AND column_name = ?");
}

QStringList employeeCountTriggersSql(SqlDialect dialect) {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), employees = quoted("SALARY");
    if (dialect == SqlDialect::Sqlite)
        return {
            QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_INSERT\" AFTER INSERT ON %1 BEGIN "
                           "UPDATE %2 SET %3 = %3 + 1; END")
                .arg(employees, count, n),
            QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_DELETE\" AFTER DELETE ON %1 BEGIN "
                           "UPDATE %2 SET %3 = %3 - 1; END")
                .arg(employees, count, n),
        };
    return {
        QStringLiteral("CREATE FUNCTION salary_count_employees() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN UPDATE %1 SET %2 = %2 + CASE WHEN TG_OP = 'INSERT' THEN 1 ELSE -1 END; "
                       "RETURN NULL; END $$")
            .arg(count, n),
        QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_CHANGE\" AFTER INSERT OR DELETE ON %1 "
                       "FOR EACH ROW EXECUTE FUNCTION salary_count_employees()")
            .arg(employees),
    };
}

}  // namespace salary::model
