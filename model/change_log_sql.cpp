#include "change_log_sql.h"

#include "pg_table_names.h"
#include "personal_values.h"
#include "schema.h"
#include "sql_names.h"

#include <array>
#include <cstring>

namespace salary::model {
namespace {

constexpr std::array kComputedFields{"TotalPay", "TotalNet", "Total_Paid", "WorkYear",
                                     "WorkMonth", "WorkDay",  "WorkYearCalc"};

template <std::size_t N>
bool among(const std::array<const char*, N>& names, const char* field) {
    for (const char* n : names)
        if (std::strcmp(n, field) == 0)
            return true;
    return false;
}

QString log() { return quoted(kChangeLogTable); }
QString context() { return quoted(kChangeContextTable); }

// The fields the table's triggers log, as the layout has them.
QStringList enteredFields(const TableDef& t, int layout) {
    QStringList names;
    for (const FieldDef& f : fieldsAt(t, layout))
        if (!isComputedField(f.name))
            names << QString::fromLatin1(f.name);
    return names;
}

QString sqlList(const QStringList& texts) {
    QStringList literals;
    for (const QString& t : texts)
        literals << QLatin1Char('\'') + t + QLatin1Char('\'');
    return literals.join(QStringLiteral(", "));
}

template <std::size_t N>
QStringList namesOf(const std::array<const char*, N>& names) {
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

// The columns every trigger fills; ENTRY_ID and SEAL come later.
const QString& insertColumns(SqlDialect dialect) {
    static const QString sqlite = QStringLiteral(
        "(\"CHANGED_AT\", \"OS_USER\", \"SOURCE\", \"TABLE_NAME\", \"EMPLOYEE\", \"ROW_KEY\", \"FIELD\", \"ACTION\", "
        "\"OLD_VALUE\", \"NEW_VALUE\")");
    static const QString postgres = QStringLiteral(
        "(\"ENTRY_ID\", \"CHANGED_AT\", \"OS_USER\", \"DB_USER\", \"SOURCE\", \"TABLE_NAME\", \"EMPLOYEE\", \"ROW_KEY\", \"FIELD\", "
        "\"ACTION\", \"OLD_VALUE\", \"NEW_VALUE\")");
    return dialect == SqlDialect::Sqlite ? sqlite : postgres;
}

// On PostgreSQL the functions number the entries themselves, under the order lock: a
// sequence would change lastval(), which the writer of a history row reads for its id.
QString createLogSql(SqlDialect dialect) {
    QStringList columns{dialect == SqlDialect::Sqlite ? rowIdColumnDefinition(dialect, quoted("ENTRY_ID"))
                                                      : QStringLiteral("\"ENTRY_ID\" BIGINT PRIMARY KEY"),
                        QStringLiteral("\"CHANGED_AT\" TEXT NOT NULL")};
    for (std::size_t i = 2; i < std::size(kChangeLogColumns); ++i)
        columns << quoted(kChangeLogColumns[i]) + QStringLiteral(" TEXT");
    columns << quoted(kSealColumn) + QStringLiteral(" TEXT");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(log(), columns.join(QStringLiteral(", ")));
}

// The masked view's value column: personal fields of SALPERS hidden, in a field entry
// and in the fields of an inserted or deleted row alike, unless reveal (an SQL
// condition; empty for never) holds.
QString maskedValue(SqlDialect dialect, const char* column, const QString& hidden, const QString& reveal) {
    const QString personal = sqlList(personalFieldNames());
    QString withoutPersonal;
    if (dialect == SqlDialect::Sqlite) {
        QStringList paths;
        for (const QString& f : personalFieldNames())
            paths << QStringLiteral("'$.%1'").arg(f);
        withoutPersonal = QStringLiteral("json_remove(%1, %2)").arg(quoted(column), paths.join(QStringLiteral(", ")));
    } else {
        withoutPersonal = QStringLiteral("(%1::jsonb - ARRAY[%2])::text").arg(quoted(column), personal);
    }
    const QString shown = reveal.isEmpty() ? QString() : QStringLiteral("WHEN %1 THEN %2 ").arg(reveal, quoted(column));
    return QStringLiteral("CASE %5WHEN \"TABLE_NAME\" = 'SALPERS' AND \"FIELD\" IN (%1) THEN '%2' "
                          "WHEN \"TABLE_NAME\" = 'SALPERS' AND \"FIELD\" IS NULL THEN %3 ELSE %4 END AS %4")
        .arg(personal, hidden, withoutPersonal, quoted(column), shown);
}

QString maskedViewSql(SqlDialect dialect, const QString& hidden, const QString& reveal) {
    QStringList columns;
    for (const char* c : kChangeLogColumns)
        columns << (std::strcmp(c, "OLD_VALUE") == 0 || std::strcmp(c, "NEW_VALUE") == 0
                        ? maskedValue(dialect, c, hidden, reveal)
                        : quoted(c));
    columns << quoted(kSealColumn);
    return QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3")
        .arg(quoted(kMaskedChangeLogView), columns.join(QStringLiteral(", ")), log());
}

// The view as the change log's first layout made it.
QString createMaskedViewSql(SqlDialect dialect) { return maskedViewSql(dialect, QStringLiteral("(hidden)"), {}); }

// --- SQLite: one trigger per table and change, reading the context row.

const QString kSqliteNow = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");

QString sqliteWho() { return QStringLiteral("COALESCE((SELECT \"OS_USER\" FROM %1 LIMIT 1), 'unknown')").arg(context()); }
QString sqliteSource() { return QStringLiteral("COALESCE((SELECT \"SOURCE\" FROM %1 LIMIT 1), 'unknown')").arg(context()); }
QString sqliteNotBulk() { return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE \"BULK\" = 1)").arg(context()); }

QString sqliteRowJson(const QString& row, const QStringList& fields) {
    QStringList pairs;
    for (const QString& f : fields)
        pairs << QStringLiteral("'%1', %2.%3").arg(f, row, quoted(f));
    return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
}

const QStringList kSqliteLogTriggerSuffixes{QStringLiteral("_LOG_INSERT"), QStringLiteral("_LOG_DELETE"),
                                      QStringLiteral("_LOG_UPDATE")};

QStringList sqliteTableTriggers(const TableDef& t, int layout) {
    const QString name = QString::fromLatin1(t.name);
    const QStringList fields = enteredFields(t, layout);
    const auto key = [&](const QString& row) {
        return row + QLatin1Char('.') + quoted(t.manyPerEmployee ? kRowIdColumn : "NAME");
    };
    const auto rowEntry = [&](const QString& change, const QString& row, bool inserted) {
        const QString values = sqliteRowJson(row, fields);
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN %4 BEGIN INSERT INTO %5 %6 VALUES "
                              "(%7, %8, %9, '%10', %11.\"NAME\", %12, NULL, '%13', %14, %15); END")
            .arg(quoted(name + QStringLiteral("_LOG_") + change.toUpper()), change.toUpper(), quoted(name),
                 sqliteNotBulk(), log(), insertColumns(SqlDialect::Sqlite), kSqliteNow, sqliteWho(), sqliteSource())
            .arg(name, row, key(row), change.toLower(), inserted ? QStringLiteral("NULL") : values,
                 inserted ? values : QStringLiteral("NULL"));
    };
    QStringList pairs, columns;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        pairs << QStringLiteral("SELECT '%1' AS f, OLD.%2 AS o, NEW.%2 AS n, %3 AS p")
                     .arg(fields[i], quoted(fields[i]))
                     .arg(i);
        columns << quoted(fields[i]);
    }
    // UPDATE OF: a batch that writes only computed fields does not run the trigger at all.
    const QString update =
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN INSERT INTO %5 %6 "
                       "SELECT %7, %8, %9, '%10', NEW.\"NAME\", %11, f, 'update', o, n FROM (%12) "
                       "WHERE o IS NOT n ORDER BY p; END")
            .arg(quoted(name + QStringLiteral("_LOG_UPDATE")), columns.join(QStringLiteral(", ")), quoted(name),
                 sqliteNotBulk(), log(), insertColumns(SqlDialect::Sqlite), kSqliteNow, sqliteWho(), sqliteSource())
            .arg(name, key(QStringLiteral("NEW")), pairs.join(QStringLiteral(" UNION ALL ")));
    return {rowEntry(QStringLiteral("insert"), QStringLiteral("NEW"), true),
            rowEntry(QStringLiteral("delete"), QStringLiteral("OLD"), false), update};
}

QStringList sqliteAccessTriggers() {
    const QString access = quoted(kAccessTable), user = quoted(kAccessUserColumn);
    const auto entry = [&](const char* trigger, const char* change, const char* action, const QString& key,
                           const QString& field, const QString& oldValue, const QString& newValue) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN INSERT INTO %4 %5 VALUES "
                              "(%6, %7, %8, '%9', NULL, %10, %11, '%12', %13, %14); END")
            .arg(quoted(trigger), QLatin1String(change), access, log(), insertColumns(SqlDialect::Sqlite), kSqliteNow,
                 sqliteWho(), sqliteSource(), QLatin1String(kAccessTable))
            .arg(key, field, QLatin1String(action), oldValue, newValue);
    };
    const QString oldUser = QStringLiteral("OLD.") + user, newUser = QStringLiteral("NEW.") + user;
    const QString none = QStringLiteral("NULL");
    return {
        entry("SALARY_ACCESS_LOG_INSERT", "INSERT", "grant", newUser, none, none, newUser),
        entry("SALARY_ACCESS_LOG_DELETE", "DELETE", "revoke", oldUser, none, oldUser, none),
        entry("SALARY_ACCESS_LOG_UPDATE", "UPDATE", "update", newUser,
              QLatin1Char('\'') + QLatin1String(kAccessUserColumn) + QLatin1Char('\''), oldUser, newUser),
    };
}

QStringList sqliteGuards() {
    QStringList unchanged;
    for (const char* c : kChangeLogColumns)
        unchanged << QStringLiteral("OLD.%1 IS NEW.%1").arg(quoted(c));
    const QString seal = quoted(kSealColumn);
    return {
        QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_NO_DELETE\" BEFORE DELETE ON %1 BEGIN "
                       "SELECT RAISE(ABORT, 'The change log is append-only: its entries cannot be deleted.'); END")
            .arg(log()),
        QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_SEAL_ONLY\" BEFORE UPDATE ON %1 "
                       "WHEN NOT (OLD.%2 IS NULL AND NEW.%2 IS NOT NULL AND %3) BEGIN "
                       "SELECT RAISE(ABORT, 'The change log is append-only: only an unsealed entry can be sealed.'); END")
            .arg(log(), seal, unchanged.join(QStringLiteral(" AND "))),
    };
}

QStringList sqliteSchema(int layout) {
    QStringList sql{createLogSql(SqlDialect::Sqlite),
                    QStringLiteral("CREATE INDEX \"SALARY_CHANGE_LOG_EMPLOYEE\" ON %1 (\"EMPLOYEE\", \"ENTRY_ID\")")
                        .arg(log()),
                    QStringLiteral("CREATE TABLE %1 (\"OS_USER\" TEXT, \"SOURCE\" TEXT, \"BULK\" SMALLINT NOT NULL "
                                   "DEFAULT 0)")
                        .arg(context())};
    for (const TableDef& t : tables())
        sql << sqliteTableTriggers(t, layout);
    sql << sqliteAccessTriggers() << sqliteGuards() << createMaskedViewSql(SqlDialect::Sqlite);
    return sql;
}

// --- PostgreSQL: functions owned by the store's owner, run with its rights, so that
// no other role needs any right on the log.

QString pgLock(const PgTables& t) { return QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE;").arg(t(kChangeOrderTable)); }
const QString kPgNow =
    QStringLiteral("to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
const QString kPgWho = QStringLiteral("nullif(current_setting('salary.os_user', true), '')");
const QString kPgSource = QStringLiteral("coalesce(nullif(current_setting('salary.source', true), ''), 'unknown')");
QString pgNextId(const PgTables& t) {
    return QStringLiteral("(SELECT coalesce(max(\"ENTRY_ID\"), 0) + 1 FROM %1)").arg(t(kChangeLogTable));
}
// Run with the owner's rights, and so with names fixed to the store's schema: the
// temporary schema last, or a table a caller made there would stand in for the log.
QString pgDefiner(const QString& schema) {
    return QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp").arg(quoted(schema));
}

}  // namespace

QString pgInBulkCondition(const PgTables& t) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE \"TX\" = txid_current())").arg(t(kBulkWritesTable));
}

namespace {

QString pgRowFunction(const QString& definer, const PgTables& t) {
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION salary_log_row_change() RETURNS trigger %1 AS $$ "
               "DECLARE computed text[] := ARRAY[%2]; own text[] := ARRAY[%11]; o jsonb; n jsonb; k text; emp text; rowkey text; "
               "at text := %3; who text := %4; src text := %5; "
               "BEGIN "
               "IF %10 THEN RETURN NULL; END IF; "
               "%6 "
               "IF TG_OP <> 'INSERT' THEN o := to_jsonb(OLD); END IF; "
               "IF TG_OP <> 'DELETE' THEN n := to_jsonb(NEW); END IF; "
               "emp := coalesce(n, o) ->> 'NAME'; "
               "rowkey := CASE WHEN TG_TABLE_NAME = 'SALHIST' THEN coalesce(n, o) ->> 'ROW_ID' ELSE emp END; "
               "o := o - computed - own; n := n - computed - own; "
               "IF TG_OP = 'UPDATE' THEN "
               "FOR k IN SELECT key FROM json_each(to_json(NEW)) LOOP "
               "IF n ? k AND (o -> k) IS DISTINCT FROM (n -> k) THEN "
               "INSERT INTO %7 %8 VALUES (%9, at, who, session_user, src, TG_TABLE_NAME, emp, rowkey, k, 'update', "
               "o ->> k, n ->> k); "
               "END IF; END LOOP; "
               "ELSE "
               "INSERT INTO %7 %8 VALUES (%9, at, who, session_user, src, TG_TABLE_NAME, emp, rowkey, NULL, lower(TG_OP), "
               "o::text, n::text); "
               "END IF; RETURN NULL; END $$")
        .arg(definer, sqlList(namesOf(kComputedFields)), kPgNow, kPgWho, kPgSource, pgLock(t), t(kChangeLogTable),
             insertColumns(SqlDialect::Postgres), pgNextId(t))
        .arg(pgInBulkCondition(t),
             sqlList({QString::fromLatin1(kRowIdColumn), QString::fromLatin1(kRowVersionColumn),
                      QString::fromLatin1(kResultsVersionColumn), QString::fromLatin1(kResultsForColumn)}));
}

// On PostgreSQL the right is a role's membership, which changes no table: the program
// logs each grant and revoke through this, in the transaction that makes it, before
// the change (a holder revoking their own right holds it no longer after).
QString pgRightFunction(const QString& definer, const PgTables& t) {
    return QStringLiteral(
               "CREATE FUNCTION salary_log_right(action text, grantee text) RETURNS void %1 AS $$ BEGIN "
               "IF action NOT IN ('grant', 'revoke') OR NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') "
               "THEN RAISE EXCEPTION 'Only a user who holds the update right may change it; % does not.', session_user; "
               "END IF; %2 "
               "INSERT INTO %3 %4 VALUES (%8, %5, %6, session_user, %7, 'SALARY_ACCESS', NULL, grantee, NULL, action, "
               "CASE WHEN action = 'revoke' THEN grantee END, CASE WHEN action = 'grant' THEN grantee END); "
               "END $$")
        .arg(definer, pgLock(t), t(kChangeLogTable), insertColumns(SqlDialect::Postgres), kPgNow, kPgWho, kPgSource,
             pgNextId(t));
}

QString pgAccessFunction(const QString& definer, const PgTables& t) {
    const QString user = QString::fromLatin1(kAccessUserColumn);
    return QStringLiteral(
               "CREATE FUNCTION salary_log_access_change() RETURNS trigger %1 AS $$ "
               "BEGIN %2 "
               "IF TG_OP = 'INSERT' THEN INSERT INTO %3 %4 VALUES (%9, %5, %6, session_user, %7, TG_TABLE_NAME, NULL, "
               "NEW.\"%8\", NULL, 'grant', NULL, NEW.\"%8\"); "
               "ELSIF TG_OP = 'DELETE' THEN INSERT INTO %3 %4 VALUES (%9, %5, %6, session_user, %7, TG_TABLE_NAME, NULL, "
               "OLD.\"%8\", NULL, 'revoke', OLD.\"%8\", NULL); "
               "ELSE INSERT INTO %3 %4 VALUES (%9, %5, %6, session_user, %7, TG_TABLE_NAME, NULL, NEW.\"%8\", '%8', "
               "'update', OLD.\"%8\", NEW.\"%8\"); "
               "END IF; RETURN NULL; END $$")
        .arg(definer, pgLock(t), t(kChangeLogTable), insertColumns(SqlDialect::Postgres), kPgNow, kPgWho, kPgSource,
             user, pgNextId(t));
}

// A bulk command: its row changes log no field entries, and it must log its one
// summary entry before it commits.
QStringList pgBulkFunctionBodies(const QString& definer, const PgTables& t) {
    const QString bulk = t(kBulkWritesTable);
    return {
        QStringLiteral("CREATE FUNCTION salary_begin_bulk() RETURNS void %1 AS $$ BEGIN "
                       "INSERT INTO %2 VALUES (txid_current()) ON CONFLICT DO NOTHING; END $$")
            .arg(definer, bulk),
        QStringLiteral("CREATE FUNCTION salary_log_summary(summary text) RETURNS void %1 AS $$ "
                       "BEGIN %2 INSERT INTO %3 %4 VALUES (%9, %5, %6, session_user, %7, NULL, NULL, NULL, NULL, "
                       "'summary', NULL, summary); DELETE FROM %8 WHERE \"TX\" = txid_current(); END $$")
            .arg(definer, pgLock(t), t(kChangeLogTable), insertColumns(SqlDialect::Postgres), kPgNow, kPgWho,
                 kPgSource, bulk)
            .arg(pgNextId(t)),
        QStringLiteral("CREATE FUNCTION salary_bulk_needs_summary() RETURNS trigger %1 AS $$ BEGIN "
                       "IF EXISTS (SELECT 1 FROM %2 WHERE \"TX\" = NEW.\"TX\") THEN RAISE EXCEPTION "
                       "'A bulk write must log its summary entry before it commits; nothing was stored.'; END IF; "
                       "RETURN NULL; END $$")
            .arg(definer, bulk),
    };
}

QStringList pgBulkFunctions(const QString& definer) {
    const QString bulk = quoted(kBulkWritesTable);
    return QStringList{QStringLiteral("CREATE TABLE %1 (\"TX\" BIGINT PRIMARY KEY)").arg(bulk)}
           << pgBulkFunctionBodies(definer, PgTables())
           << QStringLiteral("CREATE CONSTRAINT TRIGGER \"SALARY_CHANGE_BULK_SUMMARY\" AFTER INSERT ON %1 "
                             "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION salary_bulk_needs_summary()")
                  .arg(bulk);
}

// Seals every entry after the last sealed one, in ENTRY_ID order; the same material
// as sealOf in audit_chain.cpp. The log's first sealing function: sealInBatches
// (seal_batch_steps.cpp) replaces it with one that seals a batch a call.
QString pgSealFunction(const QString& definer, const PgTables& t) {
    QStringList pieces;
    for (const char* c : kChangeLogColumns)
        pieces << QStringLiteral("salary_seal_piece(r.%1::text)").arg(quoted(c));
    return QStringLiteral(
               "CREATE FUNCTION salary_seal_change_log() RETURNS bigint %1 AS $$ "
               "DECLARE last_id bigint; prev text; r record; sealed bigint := 0; "
               "BEGIN %2 "
               "SELECT \"ENTRY_ID\", \"SEAL\" INTO last_id, prev FROM %3 WHERE \"SEAL\" IS NOT NULL "
               "ORDER BY \"ENTRY_ID\" DESC LIMIT 1; "
               "FOR r IN SELECT * FROM %3 WHERE \"ENTRY_ID\" > coalesce(last_id, 0) ORDER BY \"ENTRY_ID\" LOOP "
               "prev := encode(sha256(convert_to(coalesce(prev, '') || E'\\n' || %4, 'UTF8')), 'hex'); "
               "UPDATE %3 SET \"SEAL\" = prev WHERE \"ENTRY_ID\" = r.\"ENTRY_ID\"; "
               "sealed := sealed + 1; "
               "END LOOP; RETURN sealed; END $$")
        .arg(definer, pgLock(t), t(kChangeLogTable), pieces.join(QStringLiteral(" || ")));
}

QString pgGuardFunction() {
    return QStringLiteral(
        "CREATE FUNCTION salary_change_log_guard() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP = 'UPDATE' THEN "
        "IF OLD.\"SEAL\" IS NULL AND NEW.\"SEAL\" IS NOT NULL "
        "AND (to_jsonb(OLD) - 'SEAL') = (to_jsonb(NEW) - 'SEAL') THEN RETURN NEW; END IF; "
        "RAISE EXCEPTION 'The change log is append-only: only an unsealed entry can be sealed.'; END IF; "
        "RAISE EXCEPTION 'The change log is append-only: its entries cannot be deleted.'; END $$");
}

QString pgTableTrigger(const TableDef& t, int layout) {
    QStringList columns;
    for (const QString& f : enteredFields(t, layout))
        columns << quoted(f);
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE OF %2 ON %3 FOR EACH ROW "
                          "EXECUTE FUNCTION salary_log_row_change()")
        .arg(quoted(QLatin1String(t.name) + QStringLiteral("_LOG_CHANGE")), columns.join(QStringLiteral(", ")),
             quoted(t.name));
}

QStringList pgSchema(const QString& schema, int layout) {
    const QString definer = pgDefiner(schema);
    QStringList sql{createLogSql(SqlDialect::Postgres),
                    QStringLiteral("CREATE TABLE %1 (\"NOTHING\" SMALLINT)").arg(quoted(kChangeOrderTable)),
                    // LOCK TABLE in EXCLUSIVE MODE asks for UPDATE; the table never has a row.
                    QStringLiteral("GRANT UPDATE ON %1 TO PUBLIC").arg(quoted(kChangeOrderTable)),
                    QStringLiteral("CREATE INDEX \"SALARY_CHANGE_LOG_EMPLOYEE\" ON %1 (\"EMPLOYEE\", \"ENTRY_ID\")")
                        .arg(log()),
                    QStringLiteral("CREATE FUNCTION salary_seal_piece(v text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                                   "$$ SELECT CASE WHEN v IS NULL THEN '-' ELSE octet_length(v)::text || ':' || v END $$"),
                    pgRowFunction(definer, PgTables()),
                    pgAccessFunction(definer, PgTables()),
                    pgRightFunction(definer, PgTables())};
    sql << pgBulkFunctions(definer) << pgSealFunction(definer, PgTables()) << pgGuardFunction();
    // A writer that did not take the order lock first, as the program does, takes it
    // before each statement locks its rows: the fewer row locks it holds while it
    // waits, the fewer deadlocks with a writer that holds the lock.
    sql << QStringLiteral("CREATE FUNCTION salary_lock_change_log() RETURNS trigger %1 AS $$ BEGIN %2 RETURN NULL; "
                          "END $$")
               .arg(definer, pgLock(PgTables()));
    QStringList written{quoted(kAccessTable)};
    for (const TableDef& t : tables()) {
        sql << pgTableTrigger(t, layout);
        written << quoted(t.name);
    }
    for (const QString& table : written)
        sql << QStringLiteral("CREATE TRIGGER \"LOCK_CHANGE_LOG\" BEFORE INSERT OR DELETE OR UPDATE ON %1 "
                              "FOR EACH STATEMENT EXECUTE FUNCTION salary_lock_change_log()")
                   .arg(table);
    sql << QStringLiteral("CREATE TRIGGER \"SALARY_ACCESS_LOG_CHANGE\" AFTER INSERT OR DELETE OR UPDATE ON %1 "
                          "FOR EACH ROW EXECUTE FUNCTION salary_log_access_change()")
               .arg(quoted(kAccessTable))
        << QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_GUARD\" BEFORE UPDATE OR DELETE ON %1 "
                          "FOR EACH ROW EXECUTE FUNCTION salary_change_log_guard()")
               .arg(log())
        << QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_NO_TRUNCATE\" BEFORE TRUNCATE ON %1 "
                          "FOR EACH STATEMENT EXECUTE FUNCTION salary_change_log_guard()")
               .arg(log())
        << createMaskedViewSql(SqlDialect::Postgres)
        << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(log())
        << QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedChangeLogView))
        // The holders of the update right read the log whole.
        << QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT SELECT ON %1 TO %I', salary_update_role()); END $$")
               .arg(log());
    return sql;
}

}  // namespace

bool isComputedField(const char* field) { return among(kComputedFields, field); }

QString pgRowChangeFunctionSql(const QString& schema) { return pgRowFunction(pgDefiner(schema), PgTables()); }

QStringList pgLogFunctionsSql(const QString& schema, const PgTables& t) {
    const QString definer = pgDefiner(schema);
    return QStringList{pgRowFunction(definer, t), pgAccessFunction(definer, t), pgRightFunction(definer, t)}
           << pgBulkFunctionBodies(definer, t) << pgSealFunction(definer, t);
}

QString pgOwnersRights(const QString& schema) { return pgDefiner(schema); }

QString sqliteNotBulkCondition() { return sqliteNotBulk(); }

QStringList changeLogSchemaSql(SqlDialect dialect, const QString& schema, int layout) {
    return dialect == SqlDialect::Sqlite ? sqliteSchema(layout) : pgSchema(schema, layout);
}

QStringList replaceChangeLogTriggersSql(SqlDialect dialect, const TableDef& t, int layout) {
    const QString name = QString::fromLatin1(t.name);
    if (dialect == SqlDialect::Postgres)
        return {QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(quoted(name + QStringLiteral("_LOG_CHANGE")), quoted(name)),
                pgTableTrigger(t, layout)};
    QStringList sql;
    for (const QString& trigger : kSqliteLogTriggerSuffixes)
        sql << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(name + trigger));
    return sql << sqliteTableTriggers(t, layout);
}

QString maskedChangeLogViewSql(SqlDialect dialect, const QString& reveal) {
    return maskedViewSql(dialect, QString::fromLatin1(kWithheldText), reveal);
}

QString sqliteLogEntrySql(const QString& table, const QString& rowKey, const QString& action, const QString& oldValue,
                          const QString& newValue) {
    return QStringLiteral("INSERT INTO %1 %2 VALUES (%3, %4, %5, '%6', NULL, %7, NULL, %8, %9, %10)")
        .arg(log(), insertColumns(SqlDialect::Sqlite), kSqliteNow, sqliteWho(), sqliteSource(), table, rowKey, action,
             oldValue)
        .arg(newValue);
}

QString sqliteRowEntrySql(const QString& table, const QString& rowKey, const QString& field, const QString& action,
                          const QString& oldValue, const QString& newValue) {
    return QStringLiteral("INSERT INTO %1 %2 VALUES (%3, %4, %5, '%6', NULL, %7, %8, %9, %10, %11)")
        .arg(log(), insertColumns(SqlDialect::Sqlite), kSqliteNow, sqliteWho(), sqliteSource(), table, rowKey, field,
             action)
        .arg(oldValue, newValue);
}

QString pgRowEntrySql(const PgTables& t, const QString& table, const QString& rowKey, const QString& field,
                      const QString& action, const QString& oldValue, const QString& newValue) {
    return QStringLiteral("%1 INSERT INTO %2 %3 VALUES (%4, %5, %6, session_user, %7, '%8', NULL, %9, %10, %11, %12, "
                          "%13);")
        .arg(pgLock(t), t(kChangeLogTable), insertColumns(SqlDialect::Postgres), pgNextId(t), kPgNow, kPgWho, kPgSource,
             table, rowKey)
        .arg(field, action, oldValue, newValue);
}

QString pgLogEntrySql(const PgTables& t, const QString& table, const QString& rowKey, const QString& action,
                      const QString& oldValue, const QString& newValue) {
    return QStringLiteral("%1 INSERT INTO %2 %3 VALUES (%4, %5, %6, session_user, %7, '%8', NULL, %9, NULL, %10, %11, "
                          "%12);")
        .arg(pgLock(t), t(kChangeLogTable), insertColumns(SqlDialect::Postgres), pgNextId(t), kPgNow, kPgWho, kPgSource,
             table, rowKey)
        .arg(action, oldValue, newValue);
}

}  // namespace salary::model

namespace salary::model {

QString pgValueDigestsFunctionSql(const QString& schema) {
    // Found from the catalog when called, so that a field added later is in it; a
    // column of the store's own added later must join the skipped ones here, as it
    // does in salary_log_row_change.
    return QStringLiteral(
               "CREATE FUNCTION salary_value_digests(tbl text) RETURNS text LANGUAGE plpgsql STABLE "
               "SET search_path = %1, pg_temp SET extra_float_digits = 0 AS $$ "
               "DECLARE skipped text[] := ARRAY[%2]; "
               "keyed text := CASE WHEN tbl = 'SALHIST' THEN '\"ROW_ID\"::text' ELSE '\"NAME\"::text' END; "
               "sums text[] := '{}'; c record; v text; result text; "
               "BEGIN "
               "IF tbl NOT IN ('SALARY', 'SALPERS', 'SALHIST') THEN RAISE EXCEPTION 'There is no table % to digest.', tbl; "
               "END IF; "
               "FOR c IN SELECT a.attname::text AS name, format_type(a.atttypid, NULL) AS type FROM pg_attribute a "
               "WHERE a.attrelid = format('%I.%I', %3, tbl)::regclass AND a.attnum > 0 AND NOT a.attisdropped "
               "AND NOT (a.attname::text = ANY (skipped)) ORDER BY a.attnum LOOP "
               "v := CASE WHEN c.type = 'date' THEN format('to_char(%I, ''YYYY-MM-DD'')', c.name) "
               "WHEN c.type IN ('smallint', 'integer', 'bigint', 'real', 'double precision', 'numeric') "
               "THEN format('%I::float8::text', c.name) ELSE format('%I::text', c.name) END; "
               // The sum of signed hashes brought to 0 .. 2^64 - 1, as text.
               "sums := sums || format('%L, (((coalesce(sum((''x'' || substr(md5(%L || chr(31) || %s || chr(31) || %L "
               "|| chr(31) || %s), 1, 16))::bit(64)::bigint::numeric), 0) %% 18446744073709551616) + "
               "18446744073709551616) %% 18446744073709551616)::text', c.name, tbl, keyed, c.name, v); "
               "END LOOP; "
               "EXECUTE format('SELECT json_build_object(%s)::text FROM %I.%I', array_to_string(sums, ', '), %3, tbl) "
               "INTO result; RETURN result; END $$")
        .arg(quoted(schema),
             sqlList(namesOf(kComputedFields) + QStringList{QString::fromLatin1(kRowIdColumn),
                                                             QString::fromLatin1(kRowVersionColumn),
                                                             QString::fromLatin1(kResultsVersionColumn),
                                                             QString::fromLatin1(kResultsForColumn)}),
             sqlLiteral(schema));
}

// The digest after the write is the server's own; the one before, the program read
// from salary_value_digests when the write began.
QString pgLogDigestFunctionSql(const QString& schema) {
    const PgTables t(schema);
    return QStringLiteral(
               "CREATE FUNCTION salary_log_digest(tbl text, before text) RETURNS void %1 AS $$ BEGIN "
               "IF NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') OR NOT %2 "
               "OR tbl NOT IN ('SALARY', 'SALPERS', 'SALHIST') THEN RAISE EXCEPTION "
               "'The digest of the entered values is logged by a bulk write of a holder of the update right only.'; "
               "END IF; %3 "
               "INSERT INTO %4 %5 VALUES (%6, %7, %8, session_user, %9, tbl, NULL, NULL, NULL, 'digest', before, "
               "salary_value_digests(tbl)); "
               "END $$")
        .arg(pgDefiner(schema), pgInBulkCondition(t), pgLock(t), t(kChangeLogTable), insertColumns(SqlDialect::Postgres),
             pgNextId(t), kPgNow, kPgWho, kPgSource);
}

}  // namespace salary::model
