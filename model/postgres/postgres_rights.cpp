/*
 * Manages two rights that are kept as membership in database roles: changing the store, and
 * reading personal values. The upgrade steps create the roles' functions, tables and masked views;
 * afterwards the engine changes a right by calling those functions, which check the caller on the
 * server, and lists holders from the role catalogue. Reading personal values follows the server's
 * column privileges on SALPERS, so the views and the program's own questions rest on the same
 * privileges. The schema steps need a query whose search path leads to the store.
 */
#include "postgres_engine.h"

#include "postgres_change_log_sql.h"

#include "model/access.h"
#include "model/change_log_sql.h"
#include "model/personal_steps.h"
#include "model/personal_values.h"
#include "model/sql_names.h"
#include "model/sql_query.h"
#include "store_identity.h"

#include <QSqlError>

namespace salary::model::postgres {
namespace {

QString rule() { return quoted(kPersonalRuleTable); }

// True for a reader the server gives SALPERS's personal columns; in a view,
// evaluated once per query for the user who reads it.
QString pgReaderMay(const QString& schema) {
    // The first personal column stands for them all. Both texts go in by one arg call, so a
    // percent sign in the schema's name is left alone.
    return QStringLiteral("(SELECT has_column_privilege(%1::regclass, '%2', 'SELECT'))")
        .arg(sqlLiteral(quoted(schema) + QLatin1Char('.') + quoted("SALPERS")), personalFieldNames().first());
}

// Each personal column keeps its name and shows its value or, for a user who may not read it,
// NULL: with no ELSE branch, CASE yields NULL.
QString maskedView(int layout, const QString& reveal) {
    return maskedPersonalViewSql(layout, [&reveal](const QString& c) {
        return QStringLiteral("CASE WHEN %1 THEN %2 END AS %2").arg(reveal, c);
    });
}

// The functions check the caller, take one change of the readers at a time, and log
// the change themselves: a role's membership and a table's privileges change no row a
// trigger could log.
QString pgFunction(const QString& definer, const QString& signature, const QString& body) {
    // The lock lasts until the transaction ends. Membership is asked after it, so that in read
    // committed isolation a waiting caller sees what the one before it committed. session_user is
    // the login, whichever role's rights the function runs with. The body may leave early with
    // RETURN false to say that nothing had to change; reaching the end means a change was made.
    return QStringLiteral(R"(CREATE FUNCTION %1 RETURNS boolean %2 AS $body$
BEGIN
    %3
    PERFORM pg_advisory_xact_lock(hashtext(salary_personal_role()));
    IF NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change who reads personal values; % does not.',
            session_user;
    END IF;
    %4
    RETURN true;
END $body$)")
        .arg(signature, definer, pgRefuseCopySql(), body);
}

// Builds the whole step as a list to be run in order. Table names inside the function bodies carry
// the schema, so that they do not depend on the caller's search path.
QStringList pgStep(const QString& schema, int layout) {
    const QString definer = pgOwnersRights(schema);
    const QString salpers = quoted(schema) + QLatin1Char('.') + quoted("SALPERS");
    const QString ruleHere = quoted(schema) + QLatin1Char('.') + rule();
    // One expression goes into both the view of personal values and the masked change log, so a
    // user sees values in both or in neither.
    const QString reveal = pgReaderMay(schema);
    // Written for use inside the functions below, where grantee is their parameter. It finds
    // direct members only: a user who belongs through another role is not found, nor is a
    // superuser who was never granted the role.
    const QString member = QStringLiteral(
        "EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
        "JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = salary_personal_role() AND u.rolname = grantee)");
    const QStringList open = openPersonalColumns(layout);
    const QString none = QStringLiteral("NULL"), ruleName = QString::fromLatin1(kPersonalRuleTable),
                  accessName = QString::fromLatin1(kPersonalAccessTable);
    // The function naming the readers' role comes first, as the later statements call it. The
    // table name is placed inside a format() string, where a percent sign must be doubled. The
    // rule starts at 0, not restricted. Restricting when the rule is already 1 compares (1 = 1)
    // with true and returns false before anything is revoked or logged. Allowing an existing
    // reader likewise returns false, while denying someone who is no reader raises an error.
    return QStringList{
        // Named after the holders' role, so that a copy that takes a role of its own
        // names its readers' role after it too.
        QStringLiteral("CREATE FUNCTION salary_personal_role() RETURNS text LANGUAGE sql STABLE "
                       "SET search_path = %1, pg_temp AS $$ SELECT regexp_replace(salary_update_role(), '_update$', "
                       "'_person') $$")
            .arg(quoted(schema)),
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = salary_personal_role()) THEN "
                       "EXECUTE format('CREATE ROLE %I NOLOGIN', salary_personal_role()); END IF; "
                       "EXECUTE format('GRANT SELECT ON %1 TO %I, %I', salary_personal_role(), salary_update_role()); "
                       "END $$")
            .arg(QString(salpers).replace(u'%', QStringLiteral("%%"))),
        QStringLiteral("GRANT SELECT (%1) ON %2 TO PUBLIC").arg(open.join(QStringLiteral(", ")), salpers),
        QStringLiteral("CREATE TABLE %1 (\"RESTRICTED\" SMALLINT NOT NULL CHECK (\"RESTRICTED\" IN (0, 1)))").arg(rule()),
        QStringLiteral("INSERT INTO %1 VALUES (0)").arg(rule()),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(rule()),
        maskedView(layout, reveal),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedPersonalView)),
        QStringLiteral("DROP VIEW %1").arg(quoted(kMaskedChangeLogView)),
        pgMaskedChangeLogViewSql(reveal),
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedChangeLogView)),
        pgFunction(definer, QStringLiteral("salary_restrict_personal(restricted boolean)"),
                   QStringLiteral("IF (SELECT \"RESTRICTED\" = 1 FROM %1) = restricted THEN RETURN false; END IF;\n"
                                  "    IF restricted THEN REVOKE SELECT ON %2 FROM PUBLIC;\n"
                                  "    ELSE GRANT SELECT ON %2 TO PUBLIC; END IF;\n"
                                  "    UPDATE %1 SET \"RESTRICTED\" = CASE WHEN restricted THEN 1 ELSE 0 END;\n    %3")
                       .arg(ruleHere, salpers,
                            pgLogEntrySql(PgTables(schema), ruleName, none,
                                          QStringLiteral("CASE WHEN restricted THEN 'restrict' ELSE 'unrestrict' END"),
                                          none, none))),
        pgFunction(definer, QStringLiteral("salary_allow_personal(grantee text)"),
                   QStringLiteral("IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = grantee) THEN\n"
                                  "        RAISE EXCEPTION 'The database has no user %.', grantee;\n    END IF;\n"
                                  "    IF %1 THEN RETURN false; END IF;\n"
                                  "    EXECUTE format('GRANT %I TO %I', salary_personal_role(), grantee);\n    %2")
                       .arg(member, pgLogEntrySql(PgTables(schema), accessName, QStringLiteral("grantee"), QStringLiteral("'allow'"), none,
                                                  QStringLiteral("grantee")))),
        pgFunction(definer, QStringLiteral("salary_deny_personal(grantee text)"),
                   QStringLiteral("IF NOT %1 THEN\n"
                                  "        RAISE EXCEPTION '% is not among the users allowed to read personal values.', "
                                  "grantee;\n    END IF;\n"
                                  "    EXECUTE format('REVOKE %I FROM %I', salary_personal_role(), grantee);\n    %2")
                       .arg(member, pgLogEntrySql(PgTables(schema), accessName, QStringLiteral("grantee"), QStringLiteral("'deny'"),
                                                  QStringLiteral("grantee"), none))),
    } + holderFunctionsSql(QLatin1String(kPersonalRightFunctions));
}

}  // namespace

// A name that is no database user holds nothing; pg_has_role would fail on it.
QString PostgresEngine::rightHolderSql() const {
    // Yields a row or none. Membership through other roles counts, and a superuser counts as a
    // member of every role, so a user can pass here without appearing in rightHoldersSql.
    return QStringLiteral("SELECT 1 FROM pg_roles r WHERE r.rolname = ?"
                          " AND pg_has_role(r.oid, salary_update_role(), 'MEMBER')");
}

// Lists direct members only. The collation makes the order the same on servers with different
// locales.
QString PostgresEngine::rightHoldersSql() const {
    return QStringLiteral("SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid"
                          " JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = salary_update_role()"
                          " ORDER BY u.rolname COLLATE \"C\"");
}

bool PostgresEngine::changeRight(QSqlQuery& q, const QSqlDatabase&, const QString& user, bool grant,
                                 QString* error) const {
    // The log entry and the change share one statement, so a refusal by the second function also
    // takes back the entry of the first.
    const QString call = grant ? QStringLiteral("SELECT salary_log_right('grant', ?), salary_grant_update(?)")
                               : QStringLiteral("SELECT salary_log_right('revoke', ?), salary_revoke_update(?)");
    if (!q.prepare(call)) {
        *error = sqlErrorText(q.lastError());
        return false;
    }
    // The name is bound twice because each positional placeholder takes its own value.
    q.addBindValue(user);
    q.addBindValue(user);
    // The refusals raised inside the functions arrive here, which is why this error goes through
    // serverMessage and the one from prepare does not.
    if (!q.exec()) {
        *error = serverMessage(q.lastError());
        return false;
    }
    return true;
}

// An empty result means the user may be granted the right; otherwise the text says why not. A
// failed query also returns its error as the reason, so a caller never grants on an unanswered
// question.
std::optional<QString> PostgresEngine::whyNoGrantee(const QSqlDatabase& db, const QString& user) const {
    QString error;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Every store's holders are members of a role of its own by this ending. From
    // PostgreSQL 16 on, a role made by a CREATEROLE user has that user as a member who
    // may only administer it (neither inherit nor set): that alone makes no group.
    // Before 16 the options are not there, and every member counts.
    const QString sql = QStringLiteral(
        "SELECT r.rolcanlogin, EXISTS (SELECT 1 FROM pg_auth_members m WHERE m.roleid = r.oid"
        " AND coalesce((to_jsonb(m) ->> 'inherit_option')::boolean OR (to_jsonb(m) ->> 'set_option')::boolean, true)),"
        " r.rolname LIKE '%\\_salary\\_update', r.rolname LIKE '%\\_salary\\_person' FROM pg_roles r"
        " WHERE r.rolname = ?");
    // Reading the membership row as JSON lets one query serve all versions. Before 16 both keys
    // are missing, the OR gives NULL and coalesce turns it into true. On 16 a creator's row with
    // both options false gives false and does not count.
    if (!run(q, sql, {user}, &error))
        return error;
    if (!q.next())
        return QStringLiteral("The database has no user %1.").arg(user);
    // The two role endings are tested before the login, because a store's roles cannot log in and
    // would otherwise get the more general message below.
    if (q.value(2).toBool())
        return QStringLiteral("%1 is the role of a salary store's holders, not a user.").arg(user);
    if (q.value(3).toBool())
        return QStringLiteral("%1 is the role of a salary store's readers of personal values, not a user.").arg(user);
    if (!q.value(0).toBool())
        return QStringLiteral("%1 is a database role that cannot log in: the update right goes to a user who logs in.")
            .arg(user);
    if (q.value(1).toBool())
        return QStringLiteral("%1 is a group role (other roles are its members): the update right goes to a user who "
                              "logs in.")
            .arg(user);
    return std::nullopt;
}

// Records in one row which database, schema and role the store belongs to, then puts the functions
// in place that use this record. The grant and revoke functions are replaced, not dropped, which
// keeps their owner and the privileges given on them.
bool PostgresEngine::keepStorePlace(QSqlQuery& q, QString* error) const {
    const QString schema = storeSchema(q, error);
    // An empty schema name means that it could not be found out; storeSchema was handed error for
    // the reason.
    if (schema.isEmpty())
        return false;
    const QString definer = pgOwnersRights(schema);
    const QString place = quoted(kStorePlaceTable);
    const QString refuseCopy = pgRefuseCopySql();
    const QStringList functions = pgPlaceFunctionsSql(schema, PgTables());
    // In the revoke function the order of lock, right and count matters. If A and B are the only
    // holders and revoke each other, the second call waits; once the first commits, its caller is
    // no longer a member and is refused. A sole holder revoking himself is stopped by the count, 1
    // being no more than 1.
    return runAll(
        q,
        {QStringLiteral("CREATE TABLE %1 (\"DATABASE_OID\" OID NOT NULL, \"DATABASE_NAME\" TEXT NOT NULL, "
                        "\"SCHEMA_NAME\" TEXT NOT NULL, \"UPDATE_ROLE\" TEXT NOT NULL)")
             .arg(place),
         QStringLiteral("INSERT INTO %1 SELECT d.oid, current_database(), current_schema(), salary_update_role() "
                        "FROM pg_database d WHERE d.datname = current_database()")
             .arg(place),
         QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(place),
         functions[0],
         functions[1],
         functions[2],
         QStringLiteral(R"(CREATE OR REPLACE FUNCTION salary_grant_update(grantee text) RETURNS void %1 AS $body$
BEGIN
    %2
    IF NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change it; % does not.', session_user;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = grantee) THEN
        RAISE EXCEPTION 'The database has no user %.', grantee;
    END IF;
    EXECUTE format('GRANT %I TO %I', salary_update_role(), grantee);
END $body$)")
             .arg(definer, refuseCopy),
         QStringLiteral(R"(CREATE OR REPLACE FUNCTION salary_revoke_update(grantee text) RETURNS void %1 AS $body$
BEGIN
    %2
    -- One change of the holders at a time: two holders revoking each other at once
    -- must not leave none.
    PERFORM pg_advisory_xact_lock(hashtext(salary_update_role()));
    IF NOT pg_has_role(session_user, salary_update_role(), 'MEMBER') THEN
        RAISE EXCEPTION 'Only a user who holds the update right may change it; % does not.', session_user;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                   JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = salary_update_role() AND u.rolname = grantee) THEN
        RAISE EXCEPTION '% does not have the update right.', grantee;
    END IF;
    IF (SELECT count(*) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
        WHERE g.rolname = salary_update_role()) <= 1 THEN
        RAISE EXCEPTION 'At least one user must hold the update right.';
    END IF;
    EXECUTE format('REVOKE %I FROM %I', salary_update_role(), grantee);
END $body$)")
             .arg(definer, refuseCopy)},
        error);
}

// Leaves the answer in q for the caller to fetch. The server raises an error when who is no role,
// so an unknown name shows up as a failure and not as a no.
bool PostgresEngine::askMayReadPersonal(QSqlQuery& q, const QString& who, QString* error) const {
    return run(q, QStringLiteral("SELECT has_column_privilege(?, to_regclass(?), ?, 'SELECT')"),
               {who, quoted("SALPERS"), personalFieldNames().first()}, error);
}

// Asks for the connection's current user. An error counts as no, so personal values stay hidden
// when in doubt; a missing table makes the answer NULL, which reads as false too.
bool PostgresEngine::readsPersonal(const QSqlDatabase& db) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    if (!run(q, QStringLiteral("SELECT has_column_privilege(to_regclass(?), ?, 'SELECT')"),
             {quoted("SALPERS"), personalFieldNames().first()}, &error) ||
        !q.next()) {
        qCWarning(storeLog) << "asking whether personal values may be read failed:" << error;
        return false;
    }
    return q.value(0).toBool();
}

// Names those added to the readers' role one by one. While reading is not restricted others may
// read as well, and they are not listed.
QString PostgresEngine::personalReadersSql() const {
    return QStringLiteral("SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                          "JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = salary_personal_role() "
                          "ORDER BY u.rolname COLLATE \"C\"");
}

// Three outcomes: nothing when the call failed, false when the rule or the reader was already as
// wanted, true when something changed. The server function does the checking and logging, so no
// separate log call is needed here.
std::optional<bool> PostgresEngine::changePersonalReaders(QSqlQuery& q, const QSqlDatabase&, const QString&,
                                                          PersonalChange change, const QString& who,
                                                          QString* error) const {
    const bool named = change == PersonalChange::Allow || change == PersonalChange::Deny;
    const QString call = change == PersonalChange::Allow  ? QStringLiteral("SELECT salary_allow_personal(?)")
                         : change == PersonalChange::Deny ? QStringLiteral("SELECT salary_deny_personal(?)")
                                                          : QStringLiteral("SELECT salary_restrict_personal(?)");
    if (!q.prepare(call)) {
        *error = sqlErrorText(q.lastError());
        return std::nullopt;
    }
    // Allowing and denying pass the user's name. The other two changes share one function and
    // differ in its argument, true for Restrict and false for lifting the restriction.
    q.addBindValue(named ? QVariant(who) : QVariant(change == PersonalChange::Restrict));
    if (!q.exec() || !q.next()) {
        *error = serverMessage(q.lastError());
        return std::nullopt;
    }
    const bool changed = q.value(0).toBool();
    // Releases the result, so that the caller can use the same query again.
    q.finish();
    return changed;
}

// Brings a store's readers back from a saved list. It works on the tables and roles directly and
// not through salary_restrict_personal and salary_allow_personal, so their check of the caller and
// their log entries do not take place. When the list is not restricted, the present rule is left
// as it is.
bool PostgresEngine::restorePersonalReaders(QSqlQuery& q, const PersonalReaders& readers, QString* error) const {
    if (readers.restricted &&
        !runAll(q,
                {QStringLiteral("REVOKE SELECT ON %1 FROM PUBLIC").arg(quoted("SALPERS")),
                 QStringLiteral("UPDATE %1 SET \"RESTRICTED\" = 1").arg(rule())},
                error))
        return false;
    // The server quotes each name itself; a name that is no login here reads nothing.
    for (const QString& reader : readers.allowed) {
        // GRANT takes no bound values, so the work goes in two steps: the name is bound to a
        // SELECT that returns the finished GRANT text, and that text is then run.
        if (!run(q,
                 QStringLiteral("SELECT format('GRANT %I TO %I', salary_personal_role(), rolname) FROM pg_roles "
                                "WHERE rolname = ? AND rolcanlogin"),
                 {reader}, error))
            return false;
        // No row means that the name is missing here or cannot log in; the empty text then skips
        // this reader without failing the rest.
        const QString grant = q.next() ? q.value(0).toString() : QString();
        // The result must be released before the same query runs the grant.
        q.finish();
        if (!grant.isEmpty() && !run(q, grant, {}, error))
            return false;
    }
    return true;
}

// The layout decides which columns the view and the column grants cover, so it must be the one the
// tables have when this step runs.
bool PostgresEngine::keepPersonalValuesApart(QSqlQuery& q, int layout, QString* error) const {
    const QString schema = storeSchema(q, error);
    return !schema.isEmpty() && runAll(q, pgStep(schema, layout), error);
}

// Fits the view to a layout with other fields; the rule table and the readers' role stay
// untouched.
bool PostgresEngine::keepPersonalRuleForFields(QSqlQuery& q, int layout, QString* error) const {
    const QString drop = QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoted(kMaskedPersonalView));
    const QString schema = storeSchema(q, error);
    if (schema.isEmpty())
        return false;
    const QStringList open = openPersonalColumns(layout);
    // The view is dropped and made anew because CREATE OR REPLACE cannot remove or reorder
    // columns. Dropping it loses its privileges, hence the grant after it. Column grants do not
    // extend to columns added later, so the open ones are granted again; repeating a grant does no
    // harm.
    return runAll(q,
                  {drop, maskedView(layout, pgReaderMay(schema)),
                   QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(quoted(kMaskedPersonalView)),
                   QStringLiteral("GRANT SELECT (%1) ON %2 TO PUBLIC").arg(open.join(QStringLiteral(", ")), quoted("SALPERS"))},
                  error);
}

}  // namespace salary::model::postgres
