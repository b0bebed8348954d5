// The upgrade steps' work on PostgreSQL.
#include "postgres_engine.h"

#include "postgres_change_log_sql.h"
#include "postgres_steps.h"

#include "model/change_log_sql.h"
#include "pg_table_names.h"
#include "model/row_version_steps.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "store_identity.h"

#include <QSqlQuery>

namespace salary::model::postgres {
namespace {

QString inputsTriggerSql(TableId id, int layout) {
    const QString rows = quoted(table(id).name), inputs = versionInputColumns(id, layout);
    const QString of = inputs.isEmpty() ? QString() : QStringLiteral("OF ") + inputs;
    if (id == TableId::Salary)
        return QStringLiteral("CREATE TRIGGER \"SALARY_VERSION\" BEFORE UPDATE %1 ON %2 FOR EACH ROW "
                              "EXECUTE FUNCTION salary_raise_own_version()")
            .arg(of, rows);
    return QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE %2 ON %3 FOR EACH ROW "
                          "EXECUTE FUNCTION salary_raise_version()")
        .arg(quoted(versionTriggerName(id)), of, rows);
}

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

// Once per statement, in the counter's own UPDATE.
QStringList pgCountFunctionsSql(const PgTables& t) {
    const QString count = t(kCountTable), n = quoted(kCountColumn);
    const QString raise = QStringLiteral("%1 = %1 + 1").arg(quoted(kNameOrderColumn));
    return {QStringLiteral("CREATE OR REPLACE FUNCTION salary_count_employees() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "DECLARE moved bigint; BEGIN "
                           "IF TG_OP = 'INSERT' THEN SELECT COUNT(*) INTO moved FROM salary_added; "
                           "ELSE SELECT -COUNT(*) INTO moved FROM salary_removed; END IF; "
                           "IF moved <> 0 THEN UPDATE %1 SET %2 = %2 + moved, %3; END IF; "
                           "RETURN NULL; END $$")
                .arg(count, n, raise),
            QStringLiteral("CREATE FUNCTION salary_name_order_moved() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "BEGIN UPDATE %1 SET %2; RETURN NULL; END $$")
                .arg(count, raise)};
}

QString pgRaiseVersionFunctionSql(const PgTables& t) {
    return QStringLiteral("CREATE FUNCTION salary_raise_version() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF TG_OP <> 'INSERT' THEN UPDATE %1 SET %2 = %2 + 1 WHERE %3 = OLD.%3; END IF; "
                          "IF TG_OP <> 'DELETE' THEN UPDATE %1 SET %2 = %2 + 1 WHERE %3 = NEW.%3; END IF; "
                          "RETURN NULL; END $$")
        .arg(t("SALARY"), quoted(kRowVersionColumn), quoted("NAME"));
}

QStringList pgResultsWrittenFunctionsSql(const QString& schema, const PgTables& t) {
    const QString definer = pgOwnersRights(schema), basis = quoted(kResultsVersionColumn);
    return {QStringLiteral("CREATE FUNCTION salary_results_written() RETURNS trigger %1 AS $$ BEGIN "
                           "IF NOT %2 THEN NEW.%3 := NULL; END IF; RETURN NEW; END $$")
                .arg(definer, pgInBulkCondition(t), basis),
            QStringLiteral("CREATE FUNCTION salary_history_results_written() RETURNS trigger %1 AS $$ BEGIN "
                           "IF NOT %2 THEN UPDATE %3 SET %4 = NULL WHERE %4 IS NOT NULL AND %5 IN "
                           "(SELECT %5 FROM salhist_written); END IF; RETURN NULL; END $$")
                .arg(definer, pgInBulkCondition(t), t("SALARY"), basis, quoted("NAME"))};
}

// Two programs opening a new store at once must not both create it.
bool PostgresEngine::lockOutOtherCreators(QSqlQuery& q, QString* error) const {
    return run(q, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('salary-store:' || current_schema()))"), {},
               error);
}

// The upgrade made the creating database user a holder: the log is told so.
bool PostgresEngine::grantRightToCreator(const QSqlDatabase&, QSqlQuery& q, const QString&, QString* error) const {
    return run(q, QStringLiteral("SELECT salary_log_right('grant', session_user)"), {}, error);
}

QStringList PostgresEngine::storeMarkSql() const { return {}; }

QStringList PostgresEngine::linkDetailSql(const char* detail) const {
    return {QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%3) "
                           "ON UPDATE CASCADE ON DELETE CASCADE")
                .arg(quoted(detail), quoted(QLatin1String(detail) + QStringLiteral("_EMPLOYEE")), quoted("NAME"),
                     quoted("SALARY"))};
}

// The foreign keys cascade.
QStringList PostgresEngine::detailsFollowEmployeeSql() const { return {}; }

// The employee count moves once per statement, by the rows of its transition table: a
// counter row updated once per inserted row leaves a dead version per row that every
// later update of it must pass, so a large insert grew with the square of its rows.
QStringList PostgresEngine::countPerStatementSql() const {
    const QString count = quoted(kCountTable), n = quoted(kCountColumn), employees = quoted("SALARY");
    QStringList sql;
    sql << QStringLiteral("DROP TRIGGER \"SALARY_COUNT_CHANGE\" ON %1").arg(employees)
        << QStringLiteral("DROP FUNCTION salary_count_employees()")
        << QStringLiteral("CREATE FUNCTION salary_count_employees() RETURNS trigger LANGUAGE plpgsql AS $$ "
                          "DECLARE moved bigint; BEGIN "
                          "IF TG_OP = 'INSERT' THEN SELECT COUNT(*) INTO moved FROM salary_added; "
                          "ELSE SELECT -COUNT(*) INTO moved FROM salary_removed; END IF; "
                          "IF moved <> 0 THEN UPDATE %1 SET %2 = %2 + moved; END IF; "
                          "RETURN NULL; END $$")
               .arg(count, n)
        << QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_INSERT\" AFTER INSERT ON %1 "
                          "REFERENCING NEW TABLE AS salary_added FOR EACH STATEMENT "
                          "EXECUTE FUNCTION salary_count_employees()")
               .arg(employees)
        << QStringLiteral("CREATE TRIGGER \"SALARY_COUNT_DELETE\" AFTER DELETE ON %1 "
                          "REFERENCING OLD TABLE AS salary_removed FOR EACH STATEMENT "
                          "EXECUTE FUNCTION salary_count_employees()")
               .arg(employees);
    return sql;
}

QStringList PostgresEngine::nameOrderVersionSql() const {
    const QString employees = quoted("SALARY"), name = quoted("NAME");
    QStringList sql;
    sql << pgCountFunctionsSql(PgTables())
        << QStringLiteral("CREATE TRIGGER \"SALARY_NAME_ORDER\" AFTER UPDATE OF %1 ON %2 FOR EACH ROW "
                          "WHEN (OLD.%1 IS DISTINCT FROM NEW.%1) EXECUTE FUNCTION salary_name_order_moved()")
               .arg(name, employees);
    return sql;
}


QStringList PostgresEngine::replaceInputsVersionTriggerSql(TableId id, int layout) const {
    const QString drop = QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2");
    return {drop.arg(quoted(versionTriggerName(id)), quoted(table(id).name)),
            inputsTriggerSql(id, layout)};
}

std::optional<QString> PostgresEngine::functionSchema(QSqlQuery& q, QString* error) const {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return std::nullopt;
    return schema;
}

// On PostgreSQL the server keeps the update right: its holders are the members of a
// role of the store's own, named after the database and schema (roles are shared by
// every database of a server). Only that role writes the entered columns; every user
// of the store reads, and writes the computed results. The right is granted and
// revoked through functions that run as the store's owner, and check the caller and
// the last holder themselves. On SQLite the file's permissions are the boundary.
bool PostgresEngine::keepUpdateRightOnServer(QSqlQuery& q, int, QString* error) const {
    const QString tables = QStringLiteral("\"SALARY\", \"SALPERS\", \"SALHIST\"");
    const QString body = QStringLiteral(R"(
DO $salary$
DECLARE
    holders text := current_database() ||
        CASE WHEN current_schema() = 'public' THEN '' ELSE '_' || current_schema() END || '_salary_update';
    store text := quote_ident(current_schema());
    holder text;
BEGIN
    IF octet_length(holders) > 63 THEN
        RAISE EXCEPTION 'the role name % is longer than PostgreSQL allows', holders;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = holders) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', holders);
    END IF;
    EXECUTE format('GRANT %I TO %I', holders, session_user);
    -- Holders from before, where they are database users by the same name.
    FOR holder IN SELECT a."USER_NAME" FROM "SALARY_ACCESS" a JOIN pg_roles r ON r.rolname = a."USER_NAME" LOOP
        EXECUTE format('GRANT %I TO %I', holders, holder);
    END LOOP;
    EXECUTE format('CREATE FUNCTION salary_update_role() RETURNS text LANGUAGE sql IMMUTABLE AS %L',
                   'SELECT ' || quote_literal(holders));
    EXECUTE format('GRANT USAGE ON SCHEMA %s TO PUBLIC', store);
    REVOKE ALL ON @TABLES@, "SALARY_ACCESS", "SALARY_COUNT", "SALARY_SCHEMA_VERSION" FROM PUBLIC;
    GRANT SELECT ON @TABLES@, "SALARY_ACCESS", "SALARY_COUNT", "SALARY_SCHEMA_VERSION" TO PUBLIC;
    GRANT UPDATE (@SALARY_RESULTS@) ON "SALARY" TO PUBLIC;
    GRANT UPDATE (@HISTORY_RESULTS@) ON "SALHIST" TO PUBLIC;
    EXECUTE format('GRANT INSERT, UPDATE, DELETE ON @TABLES@ TO %I', holders);
    EXECUTE format('GRANT UPDATE ON "SALARY_COUNT" TO %I', holders);
    EXECUTE format('GRANT USAGE ON SEQUENCE %s TO %I', pg_get_serial_sequence('"SALHIST"', 'ROW_ID'), holders);

    EXECUTE format($f$
CREATE FUNCTION salary_grant_update(grantee text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %1$s, pg_temp AS $body$
BEGIN
    IF NOT pg_has_role(session_user, %2$L, 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change it; %% does not.', session_user;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = grantee) THEN
        RAISE EXCEPTION 'The database has no user %%.', grantee;
    END IF;
    EXECUTE format('GRANT %%I TO %%I', %2$L, grantee);
END $body$$f$, store, holders);

    EXECUTE format($f$
CREATE FUNCTION salary_revoke_update(grantee text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %1$s, pg_temp AS $body$
BEGIN
    -- One change of the holders at a time: two holders revoking each other at once
    -- must not leave none.
    PERFORM pg_advisory_xact_lock(hashtext(%2$L));
    IF NOT pg_has_role(session_user, %2$L, 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change it; %% does not.', session_user;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                   JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = %2$L AND u.rolname = grantee) THEN
        RAISE EXCEPTION '%% does not have the update right.', grantee;
    END IF;
    IF (SELECT count(*) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid WHERE g.rolname = %2$L) <= 1 THEN
        RAISE EXCEPTION 'At least one user must hold the update right.';
    END IF;
    EXECUTE format('REVOKE %%I FROM %%I', %2$L, grantee);
END $body$$f$, store, holders);
END $salary$)");
    QString sql = body;
    sql.replace(QStringLiteral("@TABLES@"), tables)
        .replace(QStringLiteral("@SALARY_RESULTS@"), quotedList(kSalaryResultColumns))
        .replace(QStringLiteral("@HISTORY_RESULTS@"), quotedList(kHistoryResultColumns));
    return runAll(q, {sql}, error);
}

bool PostgresEngine::versionEmployees(QSqlQuery& q, int layout, QString* error) const {
    const QString employees = quoted("SALARY"), version = quoted(kRowVersionColumn);
    QStringList sql;
    sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 BIGINT NOT NULL DEFAULT 0").arg(employees, version)
        << QStringLiteral("CREATE FUNCTION salary_raise_own_version() RETURNS trigger LANGUAGE plpgsql AS $$ "
                          "BEGIN NEW.%1 := OLD.%1 + 1; RETURN NEW; END $$")
               .arg(version)
        << inputsTriggerSql(TableId::Salary, layout) << pgRaiseVersionFunctionSql(PgTables());
    for (const TableId detail : {TableId::Salpers, TableId::Salhist})
        sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE ON %2 FOR EACH ROW "
                              "EXECUTE FUNCTION salary_raise_version()")
                   .arg(quoted(QLatin1String(table(detail).name) + QStringLiteral("_VERSION_CHANGE")),
                        quoted(table(detail).name))
            << inputsTriggerSql(detail, layout);
    return runAll(q, sql, error);
}


// An import's INSERT ... SELECT of a million history rows spent most of its time
// raising versions one row at a time: each touched employee's version now moves once
// per statement, by the names in its transition table. An UPDATE keeps its row
// trigger, which sees a row's old and new name (a rename moves both employees).
// Made as the store's owner, with the invoker's rights, as the row trigger's function.
bool PostgresEngine::versionEmployeesPerStatement(QSqlQuery& q, int, QString* error) const {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const QString raise = QStringLiteral("UPDATE %1 s SET %2 = s.%2 + 1 FROM (SELECT DISTINCT %3 FROM %4) n "
                                         "WHERE s.%3 = n.%3;")
                              .arg(PgTables(schema)("SALARY"), quoted(kRowVersionColumn), quoted("NAME"));
    QStringList sql{QStringLiteral("CREATE FUNCTION salary_raise_versions() RETURNS trigger LANGUAGE plpgsql "
                                   "SET search_path = %1, pg_temp AS $$ BEGIN "
                                   "IF TG_OP = 'INSERT' THEN %2 ELSE %3 END IF; RETURN NULL; END $$")
                        .arg(quoted(schema), raise.arg(QStringLiteral("salary_version_added")),
                             raise.arg(QStringLiteral("salary_version_removed")))};
    for (const TableId detail : {TableId::Salpers, TableId::Salhist}) {
        const QString rows = quoted(table(detail).name), prefix = QLatin1String(table(detail).name);
        sql << QStringLiteral("DROP TRIGGER %1 ON %2").arg(quoted(prefix + QStringLiteral("_VERSION_CHANGE")), rows)
            << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 REFERENCING NEW TABLE AS salary_version_added "
                              "FOR EACH STATEMENT EXECUTE FUNCTION salary_raise_versions()")
                   .arg(quoted(prefix + QStringLiteral("_VERSION_INSERT")), rows)
            << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 REFERENCING OLD TABLE AS salary_version_removed "
                              "FOR EACH STATEMENT EXECUTE FUNCTION salary_raise_versions()")
                   .arg(quoted(prefix + QStringLiteral("_VERSION_DELETE")), rows);
    }
    return runAll(q, sql, error);
}

// The foreign keys and the statement triggers already work by the set.
bool PostgresEngine::letBulkLoadsCheckTheirDetails(QSqlQuery&, int, QString*) const { return true; }

// On PostgreSQL every statement that changes an employee's rows tells the programs
// listening, so that a window shows what another desktop stored without polling.
// The notice names only the table: nothing personal leaves the server this way, and
// the listener reads what it shows itself. Notices stay within their database, so the
// channel is named after the store's schema; a schema whose name could not stand in
// a channel name as it is (too long, or outside lower-case letters, digits and _)
// gives its digest instead. The program asks salary_change_channel() for the name.
bool PostgresEngine::noticeChanges(QSqlQuery& q, int, QString* error) const {
    QStringList sql{QStringLiteral(R"(
DO $salary$
DECLARE
    store text := current_schema();
    channel text := 'salary_changes' || CASE
        WHEN store = 'public' THEN ''
        WHEN store COLLATE "C" ~ '^[a-z0-9_]{1,40}$' THEN '_' || store
        ELSE '_' || md5(store) END;
BEGIN
    EXECUTE format('CREATE FUNCTION salary_change_channel() RETURNS text LANGUAGE sql IMMUTABLE AS %L',
                   'SELECT ' || quote_literal(channel));
    EXECUTE format('CREATE FUNCTION salary_notice_change() RETURNS trigger LANGUAGE plpgsql AS %L',
                   format('BEGIN PERFORM pg_notify(%L, TG_TABLE_NAME); RETURN NULL; END', channel));
END $salary$)")};
    for (const char* t : {"SALARY", "SALPERS", "SALHIST"})
        sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                              "FOR EACH STATEMENT EXECUTE FUNCTION salary_notice_change()")
                   .arg(quoted(QLatin1String(t) + QStringLiteral("_NOTICE")), quoted(t));
    return runAll(q, sql, error);
}

// The history's trigger runs once per statement: a recompute writes a million rows.
// Its function runs with the owner's rights, as the log's do, since it writes a column
// of SALARY that the user writing history may not.
bool PostgresEngine::keepResultsBasis(QSqlQuery& q, int, QString* error) const {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const QString employees = quoted("SALARY"), basis = quoted(kResultsVersionColumn);
    const QStringList functions = pgResultsWrittenFunctionsSql(schema, PgTables());
    return runAll(
        q,
        {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 BIGINT").arg(employees, basis),
         QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(employees, quoted(kResultsForColumn)),
         QStringLiteral("GRANT UPDATE (%1, %2) ON %3 TO PUBLIC").arg(basis, quoted(kResultsForColumn), employees),
         pgRowChangeFunctionSql(schema),
         functions[0],
         QStringLiteral("CREATE TRIGGER \"SALARY_RESULTS_WRITTEN\" BEFORE UPDATE OF %1 ON %2 FOR EACH ROW "
                        "WHEN (NEW.%3 IS NOT NULL AND NEW.%3 IS NOT DISTINCT FROM OLD.%3) "
                        "EXECUTE FUNCTION salary_results_written()")
             .arg(quotedList(kSalaryResultColumns), employees, basis),
         functions[1],
         QStringLiteral("CREATE TRIGGER \"SALHIST_RESULTS_WRITTEN\" AFTER UPDATE ON %1 "
                        "REFERENCING NEW TABLE AS salhist_written FOR EACH STATEMENT "
                        "EXECUTE FUNCTION salary_history_results_written()")
             .arg(quoted("SALHIST"))},
        error);
}

bool PostgresEngine::nameTablesWithTheirSchema(QSqlQuery& q, int, QString* error) const {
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

bool PostgresEngine::refuseTruncateAndListTriggers(QSqlQuery& q, int, QString* error) const {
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

bool PostgresEngine::listTriggersAsMade(QSqlQuery& q, QString* error) const {
    const QString list = quoted(kTriggerListTable);
    return runAll(q,
                  {QStringLiteral("DELETE FROM %1").arg(list),
                   QStringLiteral("INSERT INTO %1 SELECT trigger_name, table_name, digest FROM %2")
                       .arg(list, QLatin1String(kTriggerDigestsFunction))},
                  error);
}

}  // namespace salary::model::postgres
