#include "access.h"

#include "change_log.h"
#include "engine.h"
#include "sql_names.h"
#include "sql_query.h"


#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace salary::model {
namespace {

QString table() { return quoted(kAccessTable); }
QString column() { return quoted(kAccessUserColumn); }

// Trimming serves the blank test alone: the name is stored as given, outer spaces included. error
// is written without a null test, so callers must pass one.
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

bool userHasRight(const QSqlDatabase& db, const Engine& engine, const QString& user) {
    if (user.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    if (!run(q, engine.rightHolderSql(), {user}, &error)) {
        qCWarning(storeLog) << "reading the holders of the update right failed:" << error;
        return false;
    }
    return q.next();
}

// Does not ask who is granting; changeRight tests acting before it calls this.
bool grantRight(const QSqlDatabase& db, const QString& user, QString* error) {
    if (!acceptable(user, error))
        return false;
    QSqlQuery q(db);
    return run(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?) ON CONFLICT DO NOTHING").arg(table(), column()),
               {user}, error);
}

bool changeRight(const QSqlDatabase& db, const Engine& engine, const ChangeContext& context, const QString& acting,
                 const QString& user, bool grant, QString* error) {
    if (grant && !acceptable(user, error))
        return false;
    // Made before the transaction so that it is freed after the rollback: PostgreSQL
    // refuses to free a prepared statement inside a failed transaction, and the driver
    // would say so beside the refusal's own message.
    QSqlQuery q(db);
    LoggedWrite tx(db, engine, context);
    if (!tx.begin(error))
        return false;
    // SQLite: the write transaction's lock keeps a second change waiting until this
    // one ends, so that the holders counted by the change are still the holders.
    // PostgreSQL lets only the holders run its functions, which check the caller and
    // the last holder again themselves.
    if (!userHasRight(db, engine, acting)) {
        *error = missingRightMessage(acting, QStringLiteral("change it"));
        return false;
    }
    return engine.changeRight(q, db, user, grant, error) && tx.commit(error);
}

std::optional<QString> whyNoGrantee(const QSqlDatabase& db, const Engine& engine, const QString& user) {
    QString error;
    if (!acceptable(user, &error))
        return error;
    return engine.whyNoGrantee(db, user);
}

QString missingRightMessage(const QString& user, const QString& action) {
    // Both values go into one arg() call, so a "%1" or "%2" inside a user name is not taken for a
    // placeholder.
    return QStringLiteral("Only a user who holds the update right may %1; %2 does not.")
        .arg(action, user.isEmpty() ? QStringLiteral("this user") : user);
}

QStringList usersHavingRight(const QSqlDatabase& db, const Engine& engine) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    QStringList users;
    if (!run(q, engine.rightHoldersSql(), {}, &error)) {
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
    // session_user stays the user who logged in even after SET ROLE, unlike current_user.
    if (!run(q, QStringLiteral("SELECT session_user"), {}, &error) || !q.next()) {
        qCWarning(storeLog) << "asking the server for the user failed:" << error;
        return {};
    }
    return q.value(0).toString();
}

QString effectiveOsUser() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no size, hence the fallback. The strings of entry
    // lie in this buffer, so the name must be converted before it goes out of scope.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found left null when the user id has no entry, so both are tested.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

}  // namespace salary::model
