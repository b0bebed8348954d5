#include "access.h"

#include "sql_names.h"
#include "sql_query.h"
#include "write_transaction.h"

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

bool userHasRight(const QSqlDatabase& db, const QString& user) {
    if (user.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    if (!run(q, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table(), column()), {user}, &error)) {
        qCWarning(storeLog) << "reading the access table failed:" << error;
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

bool changeRight(const QSqlDatabase& db, SqlDialect dialect, const QString& acting, const QString& user, bool grant,
                 QString* error) {
    if (grant && !acceptable(user, error))
        return false;
    WriteTransaction tx(db, dialect);
    if (!tx.begin(error))
        return false;
    QSqlQuery q(db);
    // SQLite's write lock is taken by the transaction; PostgreSQL's readers of the table
    // go on, but a second grant or revoke waits here until this one ends.
    if (dialect == SqlDialect::Postgres &&
        !run(q, QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table()), {}, error))
        return false;
    if (!userHasRight(db, acting)) {
        *error = missingRightMessage(acting, QStringLiteral("change it"));
        return false;
    }
    if (grant) {
        if (!grantRight(db, user, error))
            return false;
        return tx.commit(error);
    }
    if (!userHasRight(db, user)) {
        *error = QStringLiteral("%1 does not have the update right.").arg(user);
        return false;
    }
    // Counted under the transaction's lock, so that two holders revoking each other at
    // once cannot both pass.
    if (usersHavingRight(db).size() <= 1) {
        *error = QStringLiteral("At least one user must hold the update right.");
        return false;
    }
    if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table(), column()), {user}, error))
        return false;
    return tx.commit(error);
}

QString missingRightMessage(const QString& user, const QString& action) {
    return QStringLiteral("Only a user who holds the update right may %1; %2 does not.")
        .arg(action, user.isEmpty() ? QStringLiteral("this user") : user);
}

QStringList usersHavingRight(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    QStringList users;
    if (!run(q, QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(table(), column()), {}, &error)) {
        qCWarning(storeLog) << "reading the access table failed:" << error;
        return users;
    }
    while (q.next())
        users << q.value(0).toString();
    return users;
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
