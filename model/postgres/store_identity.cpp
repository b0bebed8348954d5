/*
 * Ties a store to the database and schema it was set up in, and gives a copy a holders' role of
 * its own. The place table records the database's oid and name, the schema and the role, and
 * salary_store_in_place() compares that row with where the session is. While they differ,
 * salary_lock_change_log() raises an error instead of taking its lock. takeOwnRoleIfCopied() ends
 * this for a session with the owner's rights: it fills the new role, moves the rights to it and
 * rewrites the row.
 */
#include "store_identity.h"

#include "postgres_change_log_sql.h"

#include "model/change_log.h"
#include "model/change_log_sql.h"
#include "model/engine.h"
#include "model/personal_values.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

namespace salary::model {
namespace {

// The role a store at this place uses: the name stores have always been given.
const QString kRoleHere = QStringLiteral(
    "current_database() || CASE WHEN current_schema() = 'public' THEN '' ELSE '_' || current_schema() END "
    "|| '_salary_update'");

// Spliced between single quotes as the format of a RAISE, so the text must hold no single quote
// and no percent sign.
const QString kCopyRefused = QStringLiteral(
    "This store is a copy of another store; its owner must open it with salary before it can be changed.");

// Everything the role of the holders may do in the store, granted or revoked.
QString holderRights(const QString& verb, const QString& to) {
    const QString tables = QStringLiteral("\"SALARY\", \"SALPERS\", \"SALHIST\"");
    return QStringLiteral(
               "EXECUTE format('%1 INSERT, UPDATE, DELETE ON %2 %3 %I', %4); "
               "EXECUTE format('%1 UPDATE ON \"%5\" %3 %I', %4); "
               "EXECUTE format('%1 USAGE ON SEQUENCE %s %3 %I', pg_get_serial_sequence('\"SALHIST\"', 'ROW_ID'), %4); "
               "EXECUTE format('%1 SELECT ON \"%6\" %3 %I', %4); "
               "EXECUTE format('%1 EXECUTE ON FUNCTION %7 %3 %I', %4);")
        .arg(verb, tables, verb == QLatin1String("GRANT") ? QStringLiteral("TO") : QStringLiteral("FROM"), to,
             QLatin1String(kCountTable), QLatin1String(kChangeLogTable),
             QStringList{QLatin1String(kHolderFunctions), QLatin1String(kPersonalRightFunctions),
                         QLatin1String(kDigestFunction)}
                 .join(QStringLiteral(", ")));
}


}  // namespace

QStringList holderFunctionsSql(const QString& functions) {
    // PostgreSQL lets PUBLIC execute a new function by default, hence the REVOKE first. The role's
    // name is known only at run time, so the GRANT is built in a DO block, and
    // salary_update_role() must exist by then.
    return {QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC").arg(functions),
            QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT EXECUTE ON FUNCTION %1 TO %I', salary_update_role()); "
                           "END $$")
                .arg(functions)};
}

QString pgRefuseCopySql() {
    return QStringLiteral("IF NOT salary_store_in_place() THEN RAISE EXCEPTION '%1'; END IF;").arg(kCopyRefused);
}

QStringList pgPlaceFunctionsSql(const QString& schema, const PgTables& t) {
    const QString place = t(kStorePlaceTable);
    // The oid and the name must both match. A database restored under its old name has a new oid;
    // a renamed one keeps its oid but not the recorded name. Both read as copies, as does an empty
    // place table.
    const QString inPlace = QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM %1 p JOIN pg_database d ON d.oid = p.\"DATABASE_OID\" "
        "WHERE d.datname = current_database() AND p.\"DATABASE_NAME\" = current_database() "
        "AND p.\"SCHEMA_NAME\" = current_schema())")
                                .arg(place);
    const QString refuseCopy = pgRefuseCopySql();
    // In the lock function the refusal comes before LOCK TABLE, so a refused write never waits for
    // the lock. EXCLUSIVE mode makes other writers queue until the transaction ends, while plain
    // reads go on.
    return {QStringLiteral("CREATE OR REPLACE FUNCTION salary_update_role() RETURNS text LANGUAGE sql STABLE "
                           "SET search_path = %1, pg_temp AS $$ SELECT \"UPDATE_ROLE\" FROM %2 $$")
                .arg(quoted(schema), place),
            QStringLiteral("CREATE FUNCTION salary_store_in_place() RETURNS boolean LANGUAGE sql STABLE "
                           "SET search_path = %1, pg_temp AS $$ %2 $$")
                .arg(quoted(schema), inPlace),
            QStringLiteral("CREATE OR REPLACE FUNCTION salary_lock_change_log() RETURNS trigger %1 AS $$ BEGIN %2 "
                           "LOCK TABLE %3 IN EXCLUSIVE MODE; RETURN NULL; END $$")
                .arg(pgOwnersRights(schema), refuseCopy, t(kChangeOrderTable))};
}


// Takes the owner of the version table for the store's owner. No value means the question failed;
// false is a real answer, and the owner's name is set then too.
std::optional<bool> mayActAsOwner(const QSqlDatabase& db, QString* owner, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT pg_has_role(session_user, c.relowner, 'USAGE'), pg_get_userbyid(c.relowner) "
                            "FROM pg_class c WHERE c.oid = to_regclass(?)"),
             {quoted(kVersionTable)}, error))
        return std::nullopt;
    if (!q.next()) {
        *error = QStringLiteral("its version table is missing.");
        return std::nullopt;
    }
    *owner = q.value(1).toString();
    return q.value(0).toBool();
}

// Returning true does not mean a role was taken: a store in place, or a user without the owner's
// rights, also gives true, with *taken left false.
bool takeOwnRoleIfCopied(const QSqlDatabase& db, const ChangeContext& context, bool* taken, QString* error) {
    *taken = false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT salary_store_in_place()"), {}, error) || !q.next())
        return false;
    if (q.value(0).toBool())
        return true;
    // A forward-only result can be lost once another query runs on the same connection, so it is
    // released first.
    q.finish();
    QString owner;
    const auto mayAct = mayActAsOwner(db, &owner, error);
    if (!mayAct)
        return false;
    if (!*mayAct)
        return true;  // refused until the owner opens it
    ChangeContext bulk = context;
    bulk.bulk = true;
    bulk.entered = false;  // roles only
    // PostgreSQL keeps CREATE ROLE and GRANT within the transaction, so the role, its rights and
    // the place row take effect together at commit.
    LoggedWrite tx(db, engineOf(db), bulk);
    if (!tx.begin(error) || !run(q, QStringLiteral("SELECT salary_update_role()"), {}, error) || !q.next())
        return false;
    const QString before = q.value(0).toString();
    q.finish();
    // Database pay with schema test gives pay_test_salary_update; with public, pay_salary_update.
    // Past 63 bytes PostgreSQL would cut the name short, hence the check. EXCEPT passes over
    // holders the new role already has. The old role loses its rights here but keeps its members.
    // If both names are equal, copying and revoking are skipped. The UPDATE makes
    // salary_store_in_place() true again.
    const QString take = QStringLiteral(R"(
DO $salary$
DECLARE
    old text := salary_update_role();
    new text := %1;
    holder text;
BEGIN
    IF octet_length(new) > 63 THEN
        RAISE EXCEPTION 'the role name % is longer than PostgreSQL allows', new;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = new) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', new);
    END IF;
    IF new <> old AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old) THEN
        FOR holder IN SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                      JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = old
                      EXCEPT SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                      JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = new LOOP
            EXECUTE format('GRANT %I TO %I', new, holder);
        END LOOP;
        %2
    END IF;
    %3
    IF NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                   JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = new AND u.rolname = session_user) THEN
        EXECUTE format('GRANT %I TO %I', new, session_user);
    END IF;
    UPDATE "%4" SET "DATABASE_OID" = (SELECT oid FROM pg_database WHERE datname = current_database()),
        "DATABASE_NAME" = current_database(), "SCHEMA_NAME" = current_schema(), "UPDATE_ROLE" = new;
END $salary$)")
                             .arg(kRoleHere, holderRights(QStringLiteral("REVOKE"), QStringLiteral("old")),
                                  holderRights(QStringLiteral("GRANT"), QStringLiteral("new")),
                                  QLatin1String(kStorePlaceTable));
    // The place row now names the new role, so the old name has to be passed on from what was read
    // before the block.
    if (!run(q, take, {}, error) || !movePersonalReadersOfCopy(q, before, error) ||
        !run(q, QStringLiteral("SELECT salary_update_role()"), {}, error) || !q.next())
        return false;
    const QString after = q.value(0).toString();
    q.finish();
    if (!tx.summary(QStringLiteral("a copy of a store whose holders were of the role %1: the holders of the update "
                                   "right are now of the role %2, with the same holders")
                        .arg(before, after),
                    error) ||
        !tx.commit(error))
        return false;
    *taken = true;
    return true;
}

}  // namespace salary::model
