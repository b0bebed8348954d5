#include "personal_values.h"

#include "access.h"
#include "sql_names.h"
#include "sql_query.h"

#include <QSqlError>

namespace salary::model {
namespace {

QString rule() { return quoted(kPersonalRuleTable); }
QString access() { return quoted(kPersonalAccessTable); }
QString user() { return quoted(kAccessUserColumn); }

SqlDialect dialectOf(const QSqlDatabase& db) {
    return db.driverName() == qtDriverName(SqlDialect::Postgres) ? SqlDialect::Postgres : SqlDialect::Sqlite;
}


// PostgreSQL: true for a reader the server gives SALPERS's personal columns; in a
// view, evaluated once per query for the user who reads it.
}  // namespace

const QStringList& personalFieldNames() {
    static const QStringList names{QStringLiteral("SSN"),  QStringLiteral("DOB"),      QStringLiteral("ADDRESS1"),
                                   QStringLiteral("ADDRESS2"), QStringLiteral("CITY"), QStringLiteral("STATE"),
                                   QStringLiteral("ZIP"),  QStringLiteral("PHONE")};
    return names;
}

bool isPersonalField(const QString& field) { return personalFieldNames().contains(field, Qt::CaseInsensitive); }
bool isPersonalField(const char* field) { return isPersonalField(QString::fromLatin1(field)); }

bool mayReadPersonal(const QSqlDatabase& db, SqlDialect dialect, const QString& who) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    const bool asked =
        dialect == SqlDialect::Postgres
            ? run(q, QStringLiteral("SELECT has_column_privilege(?, to_regclass(?), ?, 'SELECT')"),
                  {who, quoted("SALPERS"), personalFieldNames().first()}, &error)
            : run(q,
                  QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM %1 WHERE \"RESTRICTED\" = 1) "
                                 "OR EXISTS (SELECT 1 FROM %2 WHERE %3 = ?) OR EXISTS (SELECT 1 FROM %4 WHERE %3 = ?)")
                      .arg(rule(), access(), user(), quoted(kAccessTable)),
                  {who, who}, &error);
    if (!asked || !q.next()) {
        qCWarning(storeLog) << "asking whether personal values may be read failed:" << error;
        return false;
    }
    return q.value(0).toBool();
}

bool readsPersonal(const QSqlDatabase& db) {
    if (dialectOf(db) == SqlDialect::Sqlite)
        return mayReadPersonal(db, SqlDialect::Sqlite, effectiveOsUser());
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

QString personalRowsSource(const QSqlDatabase& db) {
    return quoted(readsPersonal(db) ? "SALPERS" : kMaskedPersonalView);
}

std::optional<PersonalReaders> personalReaders(const QSqlDatabase& db, SqlDialect dialect, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    PersonalReaders readers;
    if (!run(q, QStringLiteral("SELECT \"RESTRICTED\" FROM %1").arg(rule()), {}, error))
        return std::nullopt;
    readers.restricted = q.next() && q.value(0).toInt() == 1;
    q.finish();
    const QString sql =
        dialect == SqlDialect::Postgres
            ? QStringLiteral("SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                             "JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = salary_personal_role() "
                             "ORDER BY u.rolname COLLATE \"C\"")
            : QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(user(), access());
    if (!run(q, sql, {}, error))
        return std::nullopt;
    while (q.next())
        readers.allowed << q.value(0).toString();
    return readers;
}

bool changePersonalReaders(const QSqlDatabase& db, SqlDialect dialect, const ChangeContext& context,
                           const QString& acting, PersonalChange change, const QString& who, bool* changed,
                           QString* error) {
    *changed = false;
    // Asked here too: on PostgreSQL only the holders may run the functions at all.
    if (!userHasRight(db, dialect, acting)) {
        *error = missingRightMessage(acting, QStringLiteral("change who reads personal values"));
        return false;
    }
    // Made before the transaction, so that it is freed after a rollback.
    QSqlQuery q(db);
    LoggedWrite tx(db, dialect, context);
    if (!tx.begin(error))
        return false;
    if (dialect == SqlDialect::Postgres) {
        const bool named = change == PersonalChange::Allow || change == PersonalChange::Deny;
        const QString call = change == PersonalChange::Allow  ? QStringLiteral("SELECT salary_allow_personal(?)")
                             : change == PersonalChange::Deny ? QStringLiteral("SELECT salary_deny_personal(?)")
                                                              : QStringLiteral("SELECT salary_restrict_personal(?)");
        if (!q.prepare(call)) {
            *error = sqlErrorText(q.lastError());
            return false;
        }
        q.addBindValue(named ? QVariant(who) : QVariant(change == PersonalChange::Restrict));
        if (!q.exec() || !q.next()) {
            *error = serverMessage(q.lastError());
            return false;
        }
        *changed = q.value(0).toBool();
        q.finish();
        return tx.commit(error);
    }
    // SQLite: under the write transaction's lock, the holders read are still the holders.
    if (!userHasRight(db, dialect, acting)) {
        *error = missingRightMessage(acting, QStringLiteral("change who reads personal values"));
        return false;
    }
    QString sql;
    switch (change) {
    case PersonalChange::Restrict:
    case PersonalChange::Unrestrict:
        sql = QStringLiteral("UPDATE %1 SET \"RESTRICTED\" = %2 WHERE \"RESTRICTED\" <> %2")
                  .arg(rule())
                  .arg(change == PersonalChange::Restrict ? 1 : 0);
        break;
    case PersonalChange::Allow:
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?) ON CONFLICT DO NOTHING").arg(access(), user());
        break;
    case PersonalChange::Deny: sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(access(), user()); break;
    }
    const bool named = change == PersonalChange::Allow || change == PersonalChange::Deny;
    if (!run(q, sql, named ? QVariantList{who} : QVariantList{}, error))
        return false;
    *changed = q.numRowsAffected() > 0;
    if (change == PersonalChange::Deny && !*changed) {
        *error = QStringLiteral("%1 is not among the users allowed to read personal values.").arg(who);
        return false;
    }
    return tx.commit(error);
}

bool movePersonalReadersOfCopy(QSqlQuery& q, const QString& updateRoleBefore, QString* error) {
    const QString sql = QStringLiteral(R"(
DO $salary$
DECLARE
    old_holders text := %1;
    old_readers text := regexp_replace(old_holders, '_update$', '_person');
    readers text;
    reader text;
BEGIN
    IF to_regprocedure('salary_personal_role()') IS NULL THEN
        RETURN;
    END IF;
    readers := salary_personal_role();
    IF readers = old_readers THEN
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = readers) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', readers);
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old_readers) THEN
        FOR reader IN SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                      JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = old_readers LOOP
            EXECUTE format('GRANT %I TO %I', readers, reader);
        END LOOP;
        EXECUTE format('REVOKE SELECT ON "SALPERS" FROM %I', old_readers);
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old_holders) THEN
        EXECUTE format('REVOKE SELECT ON "SALPERS" FROM %I', old_holders);
    END IF;
    EXECUTE format('GRANT SELECT ON "SALPERS" TO %I, %I', readers, salary_update_role());
END $salary$)")
                            .arg(QLatin1Char('\'') + QString(updateRoleBefore).replace(u'\'', QStringLiteral("''")) +
                                 QLatin1Char('\''));
    return run(q, sql, {}, error);
}

bool copyPersonalReaders(const QSqlDatabase& source, SqlDialect sourceDialect, const QSqlDatabase& target,
                         SqlDialect targetDialect, QString* error) {
    QString unreadable;
    // A backup from before personal values had readers of their own: read by everyone.
    const auto readers = personalReaders(source, sourceDialect, &unreadable);
    if (!readers)
        return true;
    QSqlQuery q(target);
    q.setForwardOnly(true);
    if (targetDialect == SqlDialect::Postgres) {
        if (readers->restricted &&
            !runAll(q,
                    {QStringLiteral("REVOKE SELECT ON %1 FROM PUBLIC").arg(quoted("SALPERS")),
                     QStringLiteral("UPDATE %1 SET \"RESTRICTED\" = 1").arg(rule())},
                    error))
            return false;
        // The server quotes each name itself; a name that is no login here reads nothing.
        for (const QString& reader : readers->allowed) {
            if (!run(q,
                     QStringLiteral("SELECT format('GRANT %I TO %I', salary_personal_role(), rolname) FROM pg_roles "
                                    "WHERE rolname = ? AND rolcanlogin"),
                     {reader}, error))
                return false;
            const QString grant = q.next() ? q.value(0).toString() : QString();
            q.finish();
            if (!grant.isEmpty() && !run(q, grant, {}, error))
                return false;
        }
        return true;
    }
    // The copied log holds these changes already: its triggers stand aside meanwhile.
    QStringList recreate;
    for (const char* trigger : {"SALARY_PERSONAL_RULE_LOG_UPDATE", "SALARY_PERSONAL_ACCESS_LOG_INSERT"}) {
        if (!run(q, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
                 {QString::fromLatin1(trigger)}, error) ||
            !q.next()) {
            *error = error->isEmpty() ? QStringLiteral("the store's trigger %1 is missing.").arg(QLatin1String(trigger))
                                      : *error;
            return false;
        }
        recreate << q.value(0).toString();
        q.finish();
        if (!run(q, QStringLiteral("DROP TRIGGER %1").arg(quoted(trigger)), {}, error))
            return false;
    }
    if (readers->restricted && !run(q, QStringLiteral("UPDATE %1 SET \"RESTRICTED\" = 1").arg(rule()), {}, error))
        return false;
    for (const QString& reader : readers->allowed)
        if (!run(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(access(), user()), {reader}, error))
            return false;
    return runAll(q, recreate, error);
}

}  // namespace salary::model
