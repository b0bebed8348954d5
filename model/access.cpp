#include "access.h"

#include "sql_names.h"
#include "sql_query.h"
#include "change_log.h"

#include <QFile>
#include <QSqlError>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace salary::model {
namespace {

QString table() { return quoted(kAccessTable); }
QString column() { return quoted(kAccessUserColumn); }

bool acceptable(const QString& user, QString* error) {
    if (user.trimmed().isEmpty()) {
        *error = QStringLiteral("No user name was given.");
        return false;
    }
    if (user.size() > kAccessUserSize) {
        *error = QStringLiteral("A user name holds at most %1 characters.").arg(kAccessUserSize);
        return false;
    }
    return true;
}


}  // namespace

bool userHasRight(const QSqlDatabase& db, SqlDialect dialect, const QString& user) {
    if (user.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    // A name that is no database user holds nothing; pg_has_role would fail on it.
    const QString sql = dialect == SqlDialect::Postgres
                            ? QStringLiteral("SELECT 1 FROM pg_roles r WHERE r.rolname = ?"
                                             " AND pg_has_role(r.oid, salary_update_role(), 'MEMBER')")
                            : QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table(), column());
    if (!run(q, sql, {user}, &error)) {
        qCWarning(storeLog) << "reading the holders of the update right failed:" << error;
        return false;
    }
    return q.next();
}

bool grantRight(const QSqlDatabase& db, const QString& user, QString* error) {
    if (!acceptable(user, error))
        return false;
    QSqlQuery q(db);
    return run(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?) ON CONFLICT DO NOTHING").arg(table(), column()),
               {user}, error);
}

bool changeRight(const QSqlDatabase& db, SqlDialect dialect, const ChangeContext& context, const QString& acting,
                 const QString& user, bool grant, QString* error) {
    if (grant && !acceptable(user, error))
        return false;
    // Made before the transaction so that it is freed after the rollback: PostgreSQL
    // refuses to free a prepared statement inside a failed transaction, and the driver
    // would say so beside the refusal's own message.
    QSqlQuery q(db);
    LoggedWrite tx(db, dialect, context);
    if (!tx.begin(error))
        return false;
    // SQLite: the write transaction's lock keeps a second change waiting until this
    // one ends, so that the holders counted below are still the holders. PostgreSQL
    // lets only the holders run its functions, which check the caller and the last
    // holder again themselves.
    if (!userHasRight(db, dialect, acting)) {
        *error = missingRightMessage(acting, QStringLiteral("change it"));
        return false;
    }
    if (dialect == SqlDialect::Postgres) {
        const QString call = grant ? QStringLiteral("SELECT salary_log_right('grant', ?), salary_grant_update(?)")
                                   : QStringLiteral("SELECT salary_log_right('revoke', ?), salary_revoke_update(?)");
        if (!q.prepare(call)) {
            *error = sqlErrorText(q.lastError());
            return false;
        }
        q.addBindValue(user);
        q.addBindValue(user);
        if (!q.exec()) {
            *error = serverMessage(q.lastError());
            return false;
        }
        return tx.commit(error);
    }
    if (grant) {
        if (!grantRight(db, user, error))
            return false;
        return tx.commit(error);
    }
    if (!userHasRight(db, dialect, user)) {
        *error = QStringLiteral("%1 does not have the update right.").arg(user);
        return false;
    }
    if (usersHavingRight(db, dialect).size() <= 1) {
        *error = QStringLiteral("At least one user must hold the update right.");
        return false;
    }
    if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table(), column()), {user}, error))
        return false;
    return tx.commit(error);
}

namespace {

bool isOsAccount(const QString& user) {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    return getpwnam_r(QFile::encodeName(user).constData(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
           found;
}

}  // namespace

std::optional<QString> whyNoGrantee(const QSqlDatabase& db, SqlDialect dialect, const QString& user) {
    QString error;
    if (!acceptable(user, &error))
        return error;
    if (dialect == SqlDialect::Sqlite) {
        if (isOsAccount(user))
            return std::nullopt;
        return QStringLiteral("There is no user %1 on this machine: the update right goes to an operating-system "
                              "account.")
            .arg(user);
    }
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
    if (!run(q, sql, {user}, &error))
        return error;
    if (!q.next())
        return QStringLiteral("The database has no user %1.").arg(user);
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

QString missingRightMessage(const QString& user, const QString& action) {
    return QStringLiteral("Only a user who holds the update right may %1; %2 does not.")
        .arg(action, user.isEmpty() ? QStringLiteral("this user") : user);
}

QStringList usersHavingRight(const QSqlDatabase& db, SqlDialect dialect) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    QStringList users;
    const QString sql =
        dialect == SqlDialect::Postgres
            ? QStringLiteral("SELECT u.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid"
                             " JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = salary_update_role()"
                             " ORDER BY u.rolname COLLATE \"C\"")
            : QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(table(), column());
    if (!run(q, sql, {}, &error)) {
        qCWarning(storeLog) << "reading the holders of the update right failed:" << error;
        return users;
    }
    while (q.next())
        users << q.value(0).toString();
    return users;
}

QString sessionUser(const QSqlDatabase& db) {
    QSqlQuery q(db);
    QString error;
    if (!run(q, QStringLiteral("SELECT session_user"), {}, &error) || !q.next()) {
        qCWarning(storeLog) << "asking the server for the user failed:" << error;
        return {};
    }
    return q.value(0).toString();
}

QString effectiveOsUser() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

}  // namespace salary::model
