#include "trigger_guard_steps.h"

#include "change_log_sql.h"
#include "postgres/postgres_change_log_sql.h"
#include "name_order_steps.h"
#include "pg_table_names.h"
#include "results_basis_steps.h"
#include "row_version_steps.h"
#include "sql_names.h"
#include "sql_query.h"
#include "store_identity.h"

#include <optional>

namespace salary::model {
namespace {

// A function made again over the one an earlier layout made.
QString orReplace(QString create) {
    const QString plain = QStringLiteral("CREATE FUNCTION ");
    if (create.startsWith(plain))
        create.replace(0, plain.size(), QStringLiteral("CREATE OR REPLACE FUNCTION "));
    return create;
}


// The triggers' functions that run with the owner's rights; no one calls them.
constexpr const char* kOwnersTriggerFunctions =
    "salary_log_row_change(), salary_log_access_change(), salary_bulk_needs_summary(), salary_lock_change_log(), "
    "salary_results_written(), salary_history_results_written()";

}  // namespace

bool nameTablesWithTheirSchema(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    if (dialect != SqlDialect::Postgres)
        return true;
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const PgTables t(schema);
    QStringList functions = pgLogFunctionsSql(schema, t);
    functions << pgRaiseVersionFunctionSql(t) << pgCountFunctionsSql(t) << pgResultsWrittenFunctionsSql(schema, t)
              << pgPlaceFunctionsSql(schema, t);
    QStringList sql;
    for (const QString& f : functions)
        sql << orReplace(f);
    sql << QStringLiteral("REVOKE EXECUTE ON FUNCTION %1, %2 FROM PUBLIC")
               .arg(QLatin1String(kOwnersTriggerFunctions), QLatin1String(kHolderFunctions))
        << QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT EXECUTE ON FUNCTION %1 TO %I', salary_update_role()); "
                          "END $$")
               .arg(QLatin1String(kHolderFunctions));
    return runAll(q, sql, error);
}

bool refuseTruncateAndListTriggers(QSqlQuery& q, SqlDialect dialect, int, QString* error) {
    if (dialect != SqlDialect::Postgres)
        return true;
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const QString list = quoted(kTriggerListTable);
    QStringList sql{QStringLiteral(
        "CREATE FUNCTION salary_refuse_truncate() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'TRUNCATE of % is refused: it would remove rows without an entry in the change log; "
        "DELETE them instead.', TG_TABLE_NAME; END $$")};
    for (const char* table : {"SALARY", "SALPERS", "SALHIST"})
        sql << QStringLiteral("CREATE TRIGGER %1 BEFORE TRUNCATE ON %2 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION salary_refuse_truncate()")
                   .arg(quoted(QLatin1String(table) + QStringLiteral("_NO_TRUNCATE")), quoted(table));
    // Read from the catalogue with no name of the caller's in the way, so that the
    // definitions read the same in every session.
    sql << QStringLiteral(
               "CREATE FUNCTION %1 RETURNS TABLE (trigger_name text, table_name text, enabled boolean, digest text) "
               "LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$ "
               "SELECT t.tgname::text, c.relname::text, t.tgenabled IN ('O', 'A'), "
               "md5(pg_get_triggerdef(t.oid) || E'\\n' || p.prosrc || E'\\n' || p.prosecdef::text || E'\\n' || "
               "coalesce(array_to_string(p.proconfig, E'\\n'), '')) "
               "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
               "JOIN pg_proc p ON p.oid = t.tgfoid WHERE n.nspname = %2 AND NOT t.tgisinternal $$")
               .arg(QLatin1String(kTriggerDigestsFunction), sqlLiteral(schema))
        << QStringLiteral("CREATE TABLE %1 (\"TRIGGER_NAME\" TEXT NOT NULL, \"TABLE_NAME\" TEXT NOT NULL, "
                          "\"DIGEST\" TEXT NOT NULL, PRIMARY KEY (\"TABLE_NAME\", \"TRIGGER_NAME\"))")
               .arg(list)
        << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(list)
        << QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(list);
    return runAll(q, sql, error);
}

bool listTriggersAsMade(QSqlQuery& q, QString* error) {
    const QString list = quoted(kTriggerListTable);
    return runAll(q,
                  {QStringLiteral("DELETE FROM %1").arg(list),
                   QStringLiteral("INSERT INTO %1 SELECT trigger_name, table_name, digest FROM %2")
                       .arg(list, QLatin1String(kTriggerDigestsFunction))},
                  error);
}

}  // namespace salary::model
