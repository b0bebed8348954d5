// Bulk writes on PostgreSQL. The mark that sets the row triggers aside, and the
// summary entry, are the owner's alone: a holder's import and anyone's recompute hand
// their staged tables to a function of the owner's that writes from them, marks only
// its own statements and logs what it counted itself. So no caller can change values
// unlogged behind a summary of its own words, or add an entry to the log.
#include "postgres_engine.h"

#include "postgres_change_log_sql.h"
#include "postgres_steps.h"
#include "store_identity.h"

#include "model/change_log_sql.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

#include <QSqlError>

namespace salary::model::postgres {
namespace {

// The staged table of that name, as the session's own temporary table, or an error: a
// view, a table with row security, or a column of a type of anyone's making could run
// the caller's code with the owner's rights while the bulk write is marked.
QString ownStagedFunction() {
    return QStringLiteral(
        "CREATE FUNCTION salary_own_staged(staged text) RETURNS text LANGUAGE plpgsql STABLE "
        "SET search_path = pg_catalog, pg_temp AS $$ "
        "DECLARE rel oid := to_regclass(format('pg_temp.%I', staged)); BEGIN "
        "IF rel IS NULL OR NOT EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = rel "
        "AND c.relnamespace = pg_my_temp_schema() AND c.relkind = 'r' AND NOT c.relrowsecurity) "
        "OR EXISTS (SELECT 1 FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = rel "
        "AND a.attnum > 0 AND NOT a.attisdropped AND t.typnamespace <> 'pg_catalog'::regnamespace) THEN "
        "RAISE EXCEPTION 'The staged rows % are not a table of this session''s own.', staged; END IF; "
        "RETURN format('pg_temp.%I', staged); END $$");
}

QString countsSql(const QString& inserted, const QString& changed, const QString& deleted) {
    return QStringLiteral("format('%s inserted, %s changed, %s deleted', %1, %2, %3)").arg(inserted, changed, deleted);
}

QString summarySql(const QString& label, const QString& counts) {
    return QStringLiteral("CASE WHEN coalesce(%1, '') = '' THEN %2 ELSE %1 || '; ' || %2 END").arg(label, counts);
}

// The fields a load writes: the table's columns the staged table has, but the
// store's own.
QString importFunction(const QString& definer, const QString& schema) {
    const PgTables t(schema);
    const QString own = sqlTextList({QString::fromLatin1(kRowIdColumn), QString::fromLatin1(kRowVersionColumn),
                                     QString::fromLatin1(kResultsVersionColumn),
                                     QString::fromLatin1(kResultsForColumn)});
    return QStringLiteral(
               "CREATE FUNCTION salary_store_import(replace boolean, origin text, to_store integer, staged text[]) "
               "RETURNS void %1 AS $$ "
               "DECLARE tables text[] := ARRAY['SALARY', 'SALPERS', 'SALHIST']; before text[]; stage text; "
               "columns text; n bigint; inserted bigint := 0; deleted bigint := 0; "
               "BEGIN %2 "
               "IF NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') THEN RAISE EXCEPTION "
               "'Only a user who holds the update right may import records; % does not.', session_user; END IF; "
               "IF coalesce(array_length(staged, 1), 0) <> 3 THEN RAISE EXCEPTION 'An import stages three tables.'; "
               "END IF; "
               "LOCK TABLE %3 IN EXCLUSIVE MODE; "
               "INSERT INTO %4 VALUES (txid_current()) ON CONFLICT DO NOTHING; "
               "FOR i IN 1 .. 3 LOOP before[i] := salary_value_digests(tables[i]); END LOOP; "
               "IF replace THEN FOR i IN REVERSE 3 .. 1 LOOP "
               "EXECUTE format('DELETE FROM %I.%I', %5, tables[i]); GET DIAGNOSTICS n = ROW_COUNT; "
               "deleted := deleted + n; END LOOP; END IF; "
               "FOR i IN 1 .. 3 LOOP "
               "stage := salary_own_staged(staged[i]); "
               "SELECT string_agg(format('%I', a.attname), ', ' ORDER BY a.attnum) INTO columns "
               "FROM pg_attribute a WHERE a.attrelid = format('%I.%I', %5, tables[i])::regclass AND a.attnum > 0 "
               "AND NOT a.attisdropped AND NOT (a.attname::text = ANY (ARRAY[%6])) AND EXISTS "
               "(SELECT 1 FROM pg_attribute s WHERE s.attrelid = stage::regclass AND s.attname = a.attname "
               "AND NOT s.attisdropped); "
               "EXECUTE format('INSERT INTO %I.%I (%s) SELECT %s FROM ONLY %s WHERE \"STAGE_STATE\" = $1 "
               "ORDER BY \"STAGE_POS\"', %5, tables[i], columns, columns, stage) USING to_store; "
               "GET DIAGNOSTICS n = ROW_COUNT; inserted := inserted + n; "
               "END LOOP; "
               "FOR i IN 1 .. 3 LOOP PERFORM salary_log_digest(tables[i], before[i]); END LOOP; "
               "PERFORM salary_log_summary(%7); "
               "END $$")
        .arg(definer, pgRefuseCopySql(), t(kChangeOrderTable), t(kBulkWritesTable), sqlLiteral(schema), own,
             summarySql(QStringLiteral("origin"),
                        countsSql(QStringLiteral("inserted"), QStringLiteral("0"), QStringLiteral("deleted"))));
}

// Only computed results, and what they were computed from, of the employees whose
// version is still the one computed from: the statements of StagedResults::store.
QString resultsFunction(const QString& definer, const PgTables& t) {
    return QStringLiteral(
               "CREATE FUNCTION salary_store_results(basis_key text, what text, staged text[]) RETURNS void %1 AS $$ "
               "DECLARE employees text; history text; sets text; differ text; n bigint; changed bigint := 0; n_entered text; "
               "basis text := 'CASE WHEN r.\"BASIS\" IS NULL THEN NULL ELSE $1 END'; "
               "BEGIN "
               "IF coalesce(array_length(staged, 1), 0) <> 2 THEN RAISE EXCEPTION 'A batch stages two tables.'; "
               "END IF; "
               // Anyone may run a batch: its words are the day it computed for, no more.
               "IF coalesce(what, '') !~ '^(as of [0-9]{4}-[0-9]{2}-[0-9]{2})?$' THEN RAISE EXCEPTION "
               "'A batch is summarised by its day alone (as of YYYY-MM-DD), not by %.', what; END IF; "
               "employees := salary_own_staged(staged[1]); history := salary_own_staged(staged[2]); "
               "SELECT a.attname INTO n_entered FROM pg_attribute a WHERE a.attnum > 0 AND NOT a.attisdropped AND ("
               "(a.attrelid = employees::regclass AND NOT (a.attname::text = ANY (ARRAY['NAME', 'ROW_VERSION', 'BASIS', %4]))) "
               "OR (a.attrelid = history::regclass AND NOT (a.attname::text = ANY (ARRAY['NAME', 'ROW_ID', %6])))) LIMIT 1; "
               "IF FOUND THEN RAISE EXCEPTION 'A batch writes computed results only; % is entered.', n_entered; END IF; "
               "LOCK TABLE %2 IN EXCLUSIVE MODE; "
               "INSERT INTO %3 VALUES (txid_current()) ON CONFLICT DO NOTHING; "
               "SELECT string_agg(format('%I = coalesce(r.%I, s.%I)', c, c, c), ', '), "
               "string_agg(format('(r.%I IS NOT NULL AND (s.%I IS NULL OR s.%I <> r.%I))', c, c, c, c), ' OR ') "
               "INTO sets, differ FROM (SELECT a.attname::text AS c FROM pg_attribute a "
               "WHERE a.attrelid = employees::regclass AND a.attnum > 0 AND NOT a.attisdropped "
               "AND a.attname::text = ANY (ARRAY[%4]) ORDER BY a.attnum) f; "
               "IF sets IS NOT NULL THEN "
               "EXECUTE format('UPDATE %5 s SET %s, \"RESULTS_VERSION\" = r.\"BASIS\", \"RESULTS_FOR\" = %s "
               "FROM ONLY %s r WHERE s.\"NAME\" = r.\"NAME\" AND s.\"ROW_VERSION\" = r.\"ROW_VERSION\" AND (%s)', "
               "sets, basis, employees, differ) USING basis_key; "
               "GET DIAGNOSTICS n = ROW_COUNT; changed := changed + n; "
               "END IF; "
               "SELECT string_agg(format('%I = coalesce(r.%I, s.%I)', c, c, c), ', '), "
               "string_agg(format('(r.%I IS NOT NULL AND (s.%I IS NULL OR s.%I <> r.%I))', c, c, c, c), ' OR ') "
               "INTO sets, differ FROM (SELECT a.attname::text AS c FROM pg_attribute a "
               "WHERE a.attrelid = history::regclass AND a.attnum > 0 AND NOT a.attisdropped "
               "AND a.attname::text = ANY (ARRAY[%6]) ORDER BY a.attnum) f; "
               "IF sets IS NOT NULL THEN "
               "EXECUTE format('UPDATE %7 s SET %s FROM ONLY %s r WHERE s.\"ROW_ID\" = r.\"ROW_ID\" AND (%s)', "
               "sets, history, differ); "
               "GET DIAGNOSTICS n = ROW_COUNT; changed := changed + n; "
               "END IF; "
               // Not counted among the rows changed: no value a user sees changes.
               "EXECUTE format('UPDATE %5 s SET \"RESULTS_VERSION\" = r.\"BASIS\", \"RESULTS_FOR\" = %s "
               "FROM ONLY %s r WHERE s.\"NAME\" = r.\"NAME\" AND s.\"ROW_VERSION\" = r.\"ROW_VERSION\" AND "
               "(s.\"RESULTS_VERSION\" IS DISTINCT FROM r.\"BASIS\" OR s.\"RESULTS_FOR\" IS DISTINCT FROM %s)', "
               "basis, employees, basis) USING basis_key; "
               "PERFORM salary_log_summary(%8); "
               "END $$")
        .arg(definer, t(kChangeOrderTable), t(kBulkWritesTable), sqlTextList(nameList(kSalaryResultColumns)),
             QString(t("SALARY")).replace(u'%', QStringLiteral("%%")),
             sqlTextList(nameList(kHistoryResultColumns)),
             QString(t("SALHIST")).replace(u'%', QStringLiteral("%%")),
             summarySql(QStringLiteral("what"),
                        countsSql(QStringLiteral("0"), QStringLiteral("changed"), QStringLiteral("0"))));
}

// What a function raised, in its own words.
bool call(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = serverMessage(q.lastError());
        return false;
    }
    return true;
}

// The owner's function reads the caller's staged tables with the owner's rights. No
// other session ever sees a session's temporary tables, so the grant reaches no one else.
bool letOwnerRead(const QSqlDatabase& db, const QStringList& staged, QString* error) {
    QSqlQuery q(db);
    for (const QString& table : staged)
        if (!run(q, QStringLiteral("GRANT SELECT ON pg_temp.%1 TO PUBLIC").arg(quoted(table)), {}, error))
            return false;
    return true;
}

QVariantList names(const QStringList& staged) {
    QVariantList values;
    for (const QString& s : staged)
        values << s;
    return values;
}

QString marks(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

}  // namespace

bool PostgresEngine::keepBulkWritesToOwner(QSqlQuery& q, int, QString* error) const {
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const QString definer = pgOwnersRights(schema);
    const PgTables t(schema);
    const QString access = QString::fromLatin1(kAccessTable), grantee = QStringLiteral("grantee"),
                  none = QStringLiteral("NULL");
    return runAll(q,
                  QStringList{ownStagedFunction(), importFunction(definer, schema), resultsFunction(definer, t),
                              QStringLiteral("REVOKE EXECUTE ON FUNCTION salary_begin_bulk(), salary_log_summary(text) "
                                             "FROM PUBLIC"),
                              // A holder's grant and revoke log themselves; no holder logs one that was not made.
                              pgGrantUpdateFunctionSql(
                                  definer, pgLogEntrySql(t, access, grantee, QStringLiteral("'grant'"), none, grantee)),
                              pgRevokeUpdateFunctionSql(
                                  definer, pgLogEntrySql(t, access, grantee, QStringLiteral("'revoke'"), grantee, none)),
                              QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE EXECUTE ON FUNCTION "
                                             "salary_log_right(text, text) FROM %I', salary_update_role()); END $$")} +
                      holderFunctionsSql(QLatin1String(kImportFunction)),
                  error);
}

bool PostgresEngine::storesStagedRows() const { return true; }

// The owner's function stores a load; its foreign keys and statement triggers check
// and version the rows by the set.
bool PostgresEngine::markLoadChecksDetails(QSqlQuery&, QString*) const { return true; }
bool PostgresEngine::endLoadChecksDetails(QSqlQuery&, const QString&, QString*) const { return true; }

bool PostgresEngine::storeStagedLoad(const QSqlDatabase& db, const QStringList& staged, int toStore, bool replace,
                                     const QString& origin, QString* error) const {
    return letOwnerRead(db, staged, error) &&
           call(db, QStringLiteral("SELECT salary_store_import(?, ?, ?, ARRAY[%1]::text[])").arg(marks(staged.size())),
                QVariantList{replace, origin, toStore} + names(staged), error);
}

bool PostgresEngine::storeStagedResults(const QSqlDatabase& db, const QStringList& staged, const QString& basisKey,
                                        const QString& what, QString* error) const {
    return letOwnerRead(db, staged, error) &&
           call(db, QStringLiteral("SELECT salary_store_results(?, ?, ARRAY[%1]::text[])").arg(marks(staged.size())),
                QVariantList{basisKey.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(basisKey), what} +
                    names(staged),
                error);
}

}  // namespace salary::model::postgres
