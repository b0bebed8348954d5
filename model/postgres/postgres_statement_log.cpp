// The change log's entries of inserted and deleted rows, written once per statement
// from its transition table: a statement of a million rows writes its entries in one
// INSERT ... SELECT, where a row trigger called a function, took the order lock and
// read the log's last number once per row.
#include "postgres_statement_log.h"

#include "postgres_change_log_sql.h"
#include "postgres_engine.h"

#include "model/change_log_sql.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

#include <QSqlQuery>

namespace salary::model::postgres {
namespace {

// The transition table's name in both statement triggers, so that one function
// serves them.
constexpr const char* kLoggedRows = "salary_logged_rows";

// The entries are the row trigger's (salary_log_row_change): one per row, the row's
// values as JSON without the computed fields and the store's own columns, numbered
// on from the log's last entry in the order the statement wrote the rows.
QString rowsFunctionSql(const QString& schema) {
    const PgTables t(schema);
    return QStringLiteral(
               "CREATE FUNCTION salary_log_rows_change() RETURNS trigger %1 AS $$ "
               "DECLARE skipped text[] := ARRAY[%2]::text[] || ARRAY[%3]::text[]; "
               "at text := %4; who text := %5; src text := %6; last_id bigint; "
               "BEGIN "
               "IF %7 THEN RETURN NULL; END IF; "
               "%8 "
               "SELECT coalesce(max(\"ENTRY_ID\"), 0) INTO last_id FROM %9; "
               "INSERT INTO %9 %10 "
               "SELECT last_id + row_number() OVER (), at, who, session_user, src, TG_TABLE_NAME, r.j ->> 'NAME', "
               "CASE WHEN TG_TABLE_NAME = 'SALHIST' THEN r.j ->> 'ROW_ID' ELSE r.j ->> 'NAME' END, NULL, lower(TG_OP), "
               "CASE WHEN TG_OP = 'DELETE' THEN (r.j - skipped)::text END, "
               "CASE WHEN TG_OP = 'INSERT' THEN (r.j - skipped)::text END "
               "FROM (SELECT to_jsonb(x) AS j FROM %11 x) r; "
               "RETURN NULL; END $$")
        .arg(pgOwnersRights(schema), sqlTextList(computedFieldNames()), pgOwnColumnsList(), pgEntryTimeSql(),
             pgEntryOsUserSql(), pgEntrySourceSql(), pgInBulkCondition(t), pgOrderLockSql(t), t(kChangeLogTable))
        .arg(pgEntryColumns(), QLatin1String(kLoggedRows));
}

QString triggerName(const TableDef& table, const char* event) {
    return quoted(QLatin1String(table.name) + QStringLiteral("_LOG_") + QLatin1String(event));
}

// PostgreSQL takes a transition table in a trigger of one event only.
QString statementTriggerSql(const TableDef& table, const char* event, const char* transition) {
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 TABLE AS %5 FOR EACH STATEMENT "
                          "EXECUTE FUNCTION salary_log_rows_change()")
        .arg(triggerName(table, event), QLatin1String(event), quoted(table.name), QLatin1String(transition),
             QLatin1String(kLoggedRows));
}

// A transition table takes no column list, and the row trigger compares a row's
// fields one by one anyway: an update stays a row trigger on the entered fields.
QString updateTriggerSql(const TableDef& table, int layout) {
    QStringList columns;
    for (const QString& f : loggedFields(table, layout))
        columns << quoted(f);
    return QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW "
                          "EXECUTE FUNCTION salary_log_row_change()")
        .arg(triggerName(table, "UPDATE"), columns.join(QStringLiteral(", ")), quoted(table.name));
}

}  // namespace

QStringList pgReplaceUpdateLogTriggerSql(const TableDef& table, int layout) {
    return {QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(triggerName(table, "UPDATE"), quoted(table.name)),
            updateTriggerSql(table, layout)};
}

bool PostgresEngine::logRowsPerStatement(QSqlQuery& q, int layout, QString* error) const {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    QStringList sql{rowsFunctionSql(schema),
                    QStringLiteral("REVOKE EXECUTE ON FUNCTION salary_log_rows_change() FROM PUBLIC")};
    for (const TableDef& t : tables())
        sql << QStringLiteral("DROP TRIGGER %1 ON %2").arg(quoted(QLatin1String(t.name) + QStringLiteral("_LOG_CHANGE")),
                                                           quoted(t.name))
            << statementTriggerSql(t, "INSERT", "NEW") << statementTriggerSql(t, "DELETE", "OLD")
            << updateTriggerSql(t, layout);
    return runAll(q, sql, error);
}

}  // namespace salary::model::postgres
