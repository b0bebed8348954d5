/*
 * Builds the SQL text that creates a new store and runs none of it. The list's order matters:
 * SALARY must exist before its rows are counted, and both SALARY and the count table before the
 * triggers are made.
 */
#include "schema_sql.h"

#include "engine.h"
#include "sql_names.h"

namespace salary::model {

QString columnDefinition(const Engine& engine, const FieldDef& field) {
    const QString name = quoted(field.name);
    // The collation is appended directly after the type, so the engine's text has to bring its own
    // leading space.
    const bool isName = QLatin1String(field.name) == QLatin1String("NAME");
    QString sql = name + QLatin1Char(' ') + engine.columnType(field);
    if (isName)
        sql += engine.nameCollation() + QStringLiteral(" NOT NULL");
    switch (field.type) {
    case FieldType::Alpha:
        // SQLite does not enforce a VARCHAR size.
        sql += QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(field.size);
        break;
    case FieldType::Logical: sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(name); break;
    default: break;
    }
    return sql;
}

namespace {

QString createTableSql(const Engine& engine, const TableDef& table) {
    QStringList columns;
    if (table.manyPerEmployee)
        columns << engine.rowIdColumnDefinition(quoted(kRowIdColumn));
    // Later fields are left to the upgrade steps; creating them here too would make those steps
    // add a column that already exists.
    for (const FieldDef& f : fieldsAt(table, kBaseSchemaVersion))
        columns << columnDefinition(engine, f);
    // With one row per employee NAME is the key; SALHIST repeats names, so its rows are told apart
    // by the row id.
    if (!table.manyPerEmployee)
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(quoted("NAME"));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QStringLiteral(", ")));
}

}  // namespace

QStringList createBaseSchemaSql(const Engine& engine) {
    QStringList sql;
    for (const TableDef& t : tables()) {
        sql << createTableSql(engine, t);
        if (t.manyPerEmployee)
            sql << QStringLiteral("CREATE INDEX %1 ON %2 (%3, %4)")
                       .arg(quoted(QLatin1String(t.name) + QStringLiteral("_NAME_DATE")), quoted(t.name),
                            quoted("NAME"), quoted(t.orderField));
    }
    sql << QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(%3) NOT NULL PRIMARY KEY)")
               .arg(quoted(kAccessTable), quoted(kAccessUserColumn))
               .arg(kAccessUserSize);
    sql << QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL)").arg(quoted(kVersionTable), quoted(kVersionColumn));
    sql << QStringLiteral("CREATE TABLE %1 (%2 BIGINT NOT NULL)").arg(quoted(kCountTable), quoted(kCountColumn));
    // Puts in the table's single row, which starts at 0 because SALARY has just been created.
    sql << QStringLiteral("INSERT INTO %1 (%2) SELECT COUNT(*) FROM %3")
               .arg(quoted(kCountTable), quoted(kCountColumn), quoted("SALARY"));
    sql << engine.employeeCountTriggersSql();
    return sql;
}

}  // namespace salary::model
