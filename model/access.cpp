#include "access.h"

#include "sql_names.h"
#include "sql_query.h"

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

bool revokeRight(const QSqlDatabase& db, const QString& user, QString* error) {
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table(), column()), {user}, error))
        return false;
    if (q.numRowsAffected() == 0) {
        *error = QStringLiteral("%1 does not have the update right.").arg(user);
        return false;
    }
    return true;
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
