/*
 * Builds the SQL text of an append-only change log for a PostgreSQL store; it returns statements
 * and runs none. Triggers and callable functions write entries by one pattern: take the order
 * lock, number the entry one past the highest, insert it in the shared column order. A bulk write
 * marks its transaction in a table, which silences the row trigger until its summary removes the
 * mark. The sealing function later chains the entries by hash, and a guard trigger lets through
 * only that one change.
 */
#include "postgres_change_log_sql.h"

#include "model/change_log_sql.h"
#include "model/personal_values.h"
#include "model/sql_names.h"

namespace salary::model {
namespace {

QString log() { return quoted(kChangeLogTable); }

// The columns every function fills; SEAL comes later.
const QString& insertColumns() {
    // Each VALUES list in this file gives its twelve values in this order, so a column added or
    // moved here must be matched in all of them.
    static const QString columns = QStringLiteral(
        "(\"ENTRY_ID\", \"CHANGED_AT\", \"OS_USER\", \"DB_USER\", \"SOURCE\", \"TABLE_NAME\", \"EMPLOYEE\", \"ROW_KEY\", \"FIELD\", "
        "\"ACTION\", \"OLD_VALUE\", \"NEW_VALUE\")");
    return columns;
}

QString maskedViewSql(const QString& hidden, const QString& reveal) {
    const QString personal = sqlTextList(personalFieldNames());
    return maskedChangeLogViewSql(
        [&personal](const char* column) {
            // Taking a text array from jsonb drops those keys: {"A": 1, "B": 2} less ARRAY['A']
            // leaves {"B": 2}, and NULL stays NULL. The cast fails on text that is not JSON, so
            // this suits an entry holding a whole row, not a single field's value.
            return QStringLiteral("(%1::jsonb - ARRAY[%2])::text").arg(quoted(column), personal);
        },
        hidden, reveal);
}

// --- PostgreSQL: functions owned by the store's owner, run with its rights, so that
// no other role needs any right on the log.

QString pgLock(const PgTables& t) { return QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE;").arg(t(kChangeOrderTable)); }
// clock_timestamp() moves on within a transaction, where now() would give a long one's entries its
// start time. The quoted T and Z are literal letters, so the text ends like 09:05:07.042Z.
const QString kPgNow =
    QStringLiteral("to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
// With true as second argument, a setting that does not exist reads as NULL instead of raising an
// error; nullif makes an empty one NULL too.
const QString kPgWho = QStringLiteral("nullif(current_setting('salary.os_user', true), '')");
const QString kPgSource = QStringLiteral("coalesce(nullif(current_setting('salary.source', true), ''), 'unknown')");
// An empty log gives 0 + 1 = 1, a highest number of 41 gives 42. Two writers reading the same
// maximum would collide on the primary key, so pgLock's statement has to run first; its lock
// conflicts with itself and is held until the transaction ends.
QString pgNextId(const PgTables& t) {
    return QStringLiteral("(SELECT coalesce(max(\"ENTRY_ID\"), 0) + 1 FROM %1)").arg(t(kChangeLogTable));
}
// Run with the owner's rights, and so with names fixed to the store's schema: the
// temporary schema last, or a table a caller made there would stand in for the log.
QString pgDefiner(const QString& schema) {
    return QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp").arg(quoted(schema));
}

}  // namespace

// The mark is a row with the transaction's own id, put there by salary_begin_bulk and deleted by
// salary_log_summary. Row changes made after the summary in the same transaction are logged one by
// one again.
QString pgInBulkCondition(const PgTables& t) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE \"TX\" = txid_current())").arg(t(kBulkWritesTable));
}

namespace {

// An insert or delete gives one entry with the whole row as JSON; an update gives one per field
// that differs, so changing two logged fields gives two entries with the same time. json_each over
// to_json(NEW) keeps the columns' order, which jsonb would not, and n ? k skips the keys already
// removed. emp is read from the new row when there is one, so a changed NAME is logged under the
// new name.
QString pgRowFunction(const QString& definer, const PgTables& t) {
    // The first arg() call fills %1 to %9, the second %10 and %11. The second also scans what the
    // first put in, so no inserted text may hold a place marker of its own.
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
        .arg(definer, sqlTextList(computedFieldNames()), kPgNow, kPgWho, kPgSource, pgLock(t), t(kChangeLogTable),
             insertColumns(), pgNextId(t))
        .arg(pgInBulkCondition(t),
             sqlTextList({QString::fromLatin1(kRowIdColumn), QString::fromLatin1(kRowVersionColumn),
                      QString::fromLatin1(kResultsVersionColumn), QString::fromLatin1(kResultsForColumn)}));
}

// On PostgreSQL the right is a role's membership, which changes no table: the program
// logs each grant and revoke through this, in the transaction that makes it, before
// the change (a holder revoking their own right holds it no longer after).
QString pgRightFunction(const QString& definer, const PgTables& t) {
    // session_user is tested and logged because current_user is the owner inside such a function.
    // A 'grant' to u1 leaves OLD_VALUE NULL and puts u1 in NEW_VALUE, a 'revoke' the reverse. The
    // bare % in the message is RAISE's own place, which arg() leaves alone as no digit follows.
    return QStringLiteral(
               "CREATE FUNCTION salary_log_right(action text, grantee text) RETURNS void %1 AS $$ BEGIN "
               "IF action NOT IN ('grant', 'revoke') OR NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') "
               "THEN RAISE EXCEPTION 'Only a user who holds the update right may change it; % does not.', session_user; "
               "END IF; %2 "
               "INSERT INTO %3 %4 VALUES (%8, %5, %6, session_user, %7, 'SALARY_ACCESS', NULL, grantee, NULL, action, "
               "CASE WHEN action = 'revoke' THEN grantee END, CASE WHEN action = 'grant' THEN grantee END); "
               "END $$")
        .arg(definer, pgLock(t), t(kChangeLogTable), insertColumns(), kPgNow, kPgWho, kPgSource,
             pgNextId(t));
}

// Inserted and deleted access rows get entries of the shape salary_log_right writes. An update
// from u1 to u2 gives ROW_KEY u2, the column's name in FIELD, u1 as the old value and u2 as the
// new.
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
        .arg(definer, pgLock(t), t(kChangeLogTable), insertColumns(), kPgNow, kPgWho, kPgSource,
             user, pgNextId(t));
}

// A bulk command: its row changes log no field entries, and it must log its one
// summary entry before it commits.
QStringList pgBulkFunctionBodies(const QString& definer, const PgTables& t) {
    const QString bulk = t(kBulkWritesTable);
    // The order within a transaction is salary_begin_bulk, the writes, then salary_log_summary. A
    // second begin changes nothing, as the id is already there. salary_bulk_needs_summary looks
    // the mark up again when it fires: if it is still there, no summary was logged, and the
    // exception makes the commit fail.
    return {
        QStringLiteral("CREATE FUNCTION salary_begin_bulk() RETURNS void %1 AS $$ BEGIN "
                       "INSERT INTO %2 VALUES (txid_current()) ON CONFLICT DO NOTHING; END $$")
            .arg(definer, bulk),
        QStringLiteral("CREATE FUNCTION salary_log_summary(summary text) RETURNS void %1 AS $$ "
                       "BEGIN %2 INSERT INTO %3 %4 VALUES (%9, %5, %6, session_user, %7, NULL, NULL, NULL, NULL, "
                       "'summary', NULL, summary); DELETE FROM %8 WHERE \"TX\" = txid_current(); END $$")
            .arg(definer, pgLock(t), t(kChangeLogTable), insertColumns(), kPgNow, kPgWho,
                 kPgSource, bulk)
            .arg(pgNextId(t)),
        QStringLiteral("CREATE FUNCTION salary_bulk_needs_summary() RETURNS trigger %1 AS $$ BEGIN "
                       "IF EXISTS (SELECT 1 FROM %2 WHERE \"TX\" = NEW.\"TX\") THEN RAISE EXCEPTION "
                       "'A bulk write must log its summary entry before it commits; nothing was stored.'; END IF; "
                       "RETURN NULL; END $$")
            .arg(definer, bulk),
    };
}

// The trigger comes last because it names both the table and a function. Only a constraint trigger
// can be deferred to the commit; fired at the insert, it would refuse every bulk write before its
// summary could be logged.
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
// (seal_batch_steps.h) replaces it with one that seals a batch a call.
QString pgSealFunction(const QString& definer, const PgTables& t) {
    // The order of kChangeLogColumns is part of what is hashed: changing it would give other seals
    // for the same entries.
    QStringList pieces;
    for (const char* c : kChangeLogColumns)
        pieces << QStringLiteral("salary_seal_piece(r.%1::text)").arg(quoted(c));
    // Each seal is the SHA-256, in hex, of the previous seal, a line feed and the entry's pieces;
    // the first entry takes empty text for the missing seal. With entries 1 to 5 sealed and 6 and
    // 7 new, last_id is 5 and the call returns 2; called again with nothing added, it returns 0.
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
    // Comparing both rows without SEAL shows that nothing else changes, and RETURN NEW lets that
    // update go on. DELETE and TRUNCATE skip the first test and reach the last exception.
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
    for (const QString& f : loggedFields(t, layout))
        columns << quoted(f);
    // UPDATE OF fires when the SET list names one of these columns, even if its value stays the
    // same; salary_log_row_change does the comparing.
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE OF %2 ON %3 FOR EACH ROW "
                          "EXECUTE FUNCTION salary_log_row_change()")
        .arg(quoted(QLatin1String(t.name) + QStringLiteral("_LOG_CHANGE")), columns.join(QStringLiteral(", ")),
             quoted(t.name));
}

// The order matters: tables before their index and triggers, functions before the triggers that
// call them, the log before its rights. The new functions are named without a schema, so the
// connection's search_path must already lead to the given one.
QStringList pgSchema(const QString& schema, int layout) {
    const QString definer = pgDefiner(schema);
    // salary_seal_piece puts a byte count before each text so that columns cannot run together:
    // 'ab', 'c' gives 2:ab1:c, but 'a', 'bc' gives 1:a2:bc. NULL gives - and empty text 0:, which
    // keeps those two apart.
    QStringList sql{createChangeLogSql(QStringLiteral("\"ENTRY_ID\" BIGINT PRIMARY KEY")),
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
    // TRUNCATE fires no row trigger, so it needs a statement trigger on the same guard function.
    // The DO block is there because GRANT takes a role's name and no expression, while the name
    // comes from salary_update_role() on the server.
    sql << QStringLiteral("CREATE TRIGGER \"SALARY_ACCESS_LOG_CHANGE\" AFTER INSERT OR DELETE OR UPDATE ON %1 "
                          "FOR EACH ROW EXECUTE FUNCTION salary_log_access_change()")
               .arg(quoted(kAccessTable))
        << QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_GUARD\" BEFORE UPDATE OR DELETE ON %1 "
                          "FOR EACH ROW EXECUTE FUNCTION salary_change_log_guard()")
               .arg(log())
        << QStringLiteral("CREATE TRIGGER \"SALARY_CHANGE_LOG_NO_TRUNCATE\" BEFORE TRUNCATE ON %1 "
                          "FOR EACH STATEMENT EXECUTE FUNCTION salary_change_log_guard()")
               .arg(log())
        << maskedViewSql(QString::fromLatin1(kFirstHiddenText), {})
        << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(log())
        << QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedChangeLogView))
        // The holders of the update right read the log whole.
        << QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT SELECT ON %1 TO %I', salary_update_role()); END $$")
               .arg(log());
    return sql;
}

}  // namespace

// Replacing a function keeps its identity, so the triggers that call it run the new body without
// being made again.
QString pgRowChangeFunctionSql(const QString& schema) { return pgRowFunction(pgDefiner(schema), PgTables()); }

QStringList pgLogFunctionsSql(const QString& schema, const PgTables& t) {
    const QString definer = pgDefiner(schema);
    // Only the row function is made with OR REPLACE; the others fail if a function of the same
    // name and arguments exists.
    return QStringList{pgRowFunction(definer, t), pgAccessFunction(definer, t), pgRightFunction(definer, t)}
           << pgBulkFunctionBodies(definer, t) << pgSealFunction(definer, t);
}

QString pgOwnersRights(const QString& schema) { return pgDefiner(schema); }

QStringList pgChangeLogSchemaSql(const QString& schema, int layout) { return pgSchema(schema, layout); }

QStringList pgReplaceChangeLogTriggersSql(const TableDef& t, int layout) {
    const QString name = QString::fromLatin1(t.name);
    // PostgreSQL cannot alter a trigger's column list, hence the drop. Both statements belong in
    // one transaction, or changes made between them go unlogged.
    return {QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(quoted(name + QStringLiteral("_LOG_CHANGE")), quoted(name)),
            pgTableTrigger(t, layout)};
}

QString pgMaskedChangeLogViewSql(const QString& reveal) { return maskedViewSql(QString::fromLatin1(kWithheldText), reveal); }

QString pgLogEntrySql(const PgTables& t, const QString& table, const QString& rowKey, const QString& action,
                      const QString& oldValue, const QString& newValue) {
    // table is put between apostrophes here and so is passed bare, while the expressions bring
    // their own: SALARY_ACCESS, but 'grant' with its quotes, and the word NULL for no value.
    return QStringLiteral("%1 INSERT INTO %2 %3 VALUES (%4, %5, %6, session_user, %7, '%8', NULL, %9, NULL, %10, %11, "
                          "%12);")
        .arg(pgLock(t), t(kChangeLogTable), insertColumns(), pgNextId(t), kPgNow, kPgWho, kPgSource,
             table, rowKey)
        .arg(action, oldValue, newValue);
}

// Sums, for each column not skipped, 64 bits of an MD5 over table, row key, column name and value,
// so row order makes no difference. A NULL value makes the hashed text NULL and adds nothing; an
// empty table gives 0. Numbers go through float8, so that 1.50 and 1.5 hash alike. PostgreSQL's
// remainder keeps the sign, hence the second one: a sum of -1 stays -1, and adding 2^64 gives
// 18446744073709551615.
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
             sqlTextList(computedFieldNames() + QStringList{QString::fromLatin1(kRowIdColumn),
                                                             QString::fromLatin1(kRowVersionColumn),
                                                             QString::fromLatin1(kResultsVersionColumn),
                                                             QString::fromLatin1(kResultsForColumn)}),
             sqlLiteral(schema));
}

// The digest after the write is the server's own; the one before, the program read
// from salary_value_digests when the write began.
QString pgLogDigestFunctionSql(const QString& schema) {
    const PgTables t(schema);
    // Has to run after salary_begin_bulk and before salary_log_summary, which removes the mark
    // tested here. The digest is computed within the INSERT and so covers the rows this
    // transaction has already written.
    return QStringLiteral(
               "CREATE FUNCTION salary_log_digest(tbl text, before text) RETURNS void %1 AS $$ BEGIN "
               "IF NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') OR NOT %2 "
               "OR tbl NOT IN ('SALARY', 'SALPERS', 'SALHIST') THEN RAISE EXCEPTION "
               "'The digest of the entered values is logged by a bulk write of a holder of the update right only.'; "
               "END IF; %3 "
               "INSERT INTO %4 %5 VALUES (%6, %7, %8, session_user, %9, tbl, NULL, NULL, NULL, 'digest', before, "
               "salary_value_digests(tbl)); "
               "END $$")
        .arg(pgDefiner(schema), pgInBulkCondition(t), pgLock(t), t(kChangeLogTable), insertColumns(),
             pgNextId(t), kPgNow, kPgWho, kPgSource);
}

}  // namespace salary::model
