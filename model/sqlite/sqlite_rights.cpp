/*
 * Keeps, as rows in ordinary tables, who may update the store and who may read personal values,
 * because SQLite has no users or grants of its own. Revoking a right and changing the personal
 * readers first check the current holders through the database, then run one statement whose
 * triggers write the log entry for personal readers. The tables, triggers and masked views for
 * personal values come from one list of statements, which has to run before the methods on
 * personal readers can work. Restoring readers takes two of those triggers away for the time of
 * the copy and puts them back from their stored text.
 */
#include "sqlite_engine.h"

#include "sqlite_change_log_sql.h"

#include "model/access.h"
#include "model/change_log_sql.h"
#include "model/personal_steps.h"
#include "model/personal_values.h"
#include "model/sql_names.h"
#include "model/sql_query.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace salary::model::sqlite {
namespace {

QString table() { return quoted(kAccessTable); }
QString column() { return quoted(kAccessUserColumn); }
QString rule() { return quoted(kPersonalRuleTable); }
QString access() { return quoted(kPersonalAccessTable); }
// The access table and the personal access table use the same column name, and askMayReadPersonal
// relies on that by filling both lookups from one marker.
QString user() { return quoted(kAccessUserColumn); }

bool isOsAccount(const QString& user) {
    // sysconf gives -1 when the system names no size, so a fixed buffer size stands in then.
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwnam_r also returns 0 when no entry matches and then leaves found null, so both tests
    // are needed. A failed lookup counts as no account.
    return getpwnam_r(QFile::encodeName(user).constData(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
           found;
}

// Masked columns are selected as NULL under their own names, so the view keeps those columns.
QString maskedView(int layout) {
    return maskedPersonalViewSql(layout, [](const QString& c) { return QStringLiteral("NULL AS %1").arg(c); });
}

// The statements that set up the rule, the list of allowed readers, their log triggers and the
// masked views. Order matters: the rule table gets its single row, 0 for unrestricted, before
// anything refers to it, and the log view is dropped before it is made again. The CREATE
// statements have no IF NOT EXISTS, so a second run on the same store fails.
QStringList sqliteStep(int layout) {
    // The condition brings its own WHEN and trailing space, so an empty one leaves a valid
    // statement that fires for every row.
    const auto logged = [](const char* trigger, const char* event, const char* on, const QString& when,
                           const QString& entry) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 %4BEGIN %5; END")
            .arg(quoted(trigger), QLatin1String(event), quoted(on), when, entry);
    };
    const QString oldUser = QStringLiteral("OLD.") + user(), newUser = QStringLiteral("NEW.") + user();
    const QString none = QStringLiteral("NULL"), accessName = QString::fromLatin1(kPersonalAccessTable),
                  ruleName = QString::fromLatin1(kPersonalRuleTable);
    return {
        QStringLiteral("CREATE TABLE %1 (\"RESTRICTED\" SMALLINT NOT NULL CHECK (\"RESTRICTED\" IN (0, 1)))").arg(rule()),
        QStringLiteral("INSERT INTO %1 VALUES (0)").arg(rule()),
        QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(%3) PRIMARY KEY)").arg(access(), user()).arg(kAccessUserSize),
        // Without its row the values would read as open to everyone.
        QStringLiteral("CREATE TRIGGER \"SALARY_PERSONAL_RULE_KEPT\" BEFORE DELETE ON %1 BEGIN "
                       "SELECT RAISE(ABORT, 'The rule for personal values cannot be deleted.'); END")
            .arg(rule()),
        logged("SALARY_PERSONAL_RULE_LOG_UPDATE", "UPDATE", kPersonalRuleTable,
               QStringLiteral("WHEN OLD.\"RESTRICTED\" IS NOT NEW.\"RESTRICTED\" "),
               sqliteLogEntrySql(ruleName, none,
                                 QStringLiteral("CASE WHEN NEW.\"RESTRICTED\" = 1 THEN 'restrict' ELSE 'unrestrict' END"),
                                 none, none)),
        logged("SALARY_PERSONAL_ACCESS_LOG_INSERT", "INSERT", kPersonalAccessTable, {},
               sqliteLogEntrySql(accessName, newUser, QStringLiteral("'allow'"), none, newUser)),
        logged("SALARY_PERSONAL_ACCESS_LOG_DELETE", "DELETE", kPersonalAccessTable, {},
               sqliteLogEntrySql(accessName, oldUser, QStringLiteral("'deny'"), oldUser, none)),
        QStringLiteral("DROP VIEW %1").arg(quoted(kMaskedChangeLogView)),
        sqliteMaskedChangeLogViewSql({}),
        maskedView(layout),
    };
}

}  // namespace

QString SqliteEngine::rightHolderSql() const {
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table(), column());
}

QString SqliteEngine::rightHoldersSql() const {
    return QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(table(), column());
}

// Granting is passed on whole; revoking checks first that the user holds the right and then that
// another holder remains. With a single holder, revoking that one fails on the second check, and
// revoking anyone else fails on the first. The checks and the delete are separate statements, so
// they agree only while no other connection writes in between.
bool SqliteEngine::changeRight(QSqlQuery& q, const QSqlDatabase& db, const QString& user, bool grant,
                               QString* error) const {
    if (grant)
        return grantRight(db, user, error);
    if (!userHasRight(db, *this, user)) {
        *error = QStringLiteral("%1 does not have the update right.").arg(user);
        return false;
    }
    if (usersHavingRight(db, *this).size() <= 1) {
        *error = QStringLiteral("At least one user must hold the update right.");
        return false;
    }
    return run(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table(), column()), {user}, error);
}

// No value means the user can be granted the right; a text is the reason for refusing.
std::optional<QString> SqliteEngine::whyNoGrantee(const QSqlDatabase&, const QString& user) const {
    if (isOsAccount(user))
        return std::nullopt;
    return QStringLiteral("There is no user %1 on this machine: the update right goes to an operating-system "
                          "account.")
        .arg(user);
}

bool SqliteEngine::keepStorePlace(QSqlQuery&, QString*) const { return true; }

// Leaves one row in q for the caller to read. It holds 1 if no rule row says restricted, if the
// user is on the allowed list, or if the user holds the update right; otherwise 0. The name is
// bound twice, once for each list.
bool SqliteEngine::askMayReadPersonal(QSqlQuery& q, const QString& who, QString* error) const {
    return run(q,
               QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM %1 WHERE \"RESTRICTED\" = 1) "
                              "OR EXISTS (SELECT 1 FROM %2 WHERE %3 = ?) OR EXISTS (SELECT 1 FROM %4 WHERE %3 = ?)")
                   .arg(rule(), access(), user(), quoted(kAccessTable)),
               {who, who}, error);
}

bool SqliteEngine::readsPersonal(const QSqlDatabase& db) const { return mayReadPersonal(db, *this, effectiveOsUser()); }

QString SqliteEngine::personalReadersSql() const { return QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(user(), access()); }

// Returns true if something changed, false if the store was already in the wanted state, and no
// value, with the error set, if the change was refused or failed.
std::optional<bool> SqliteEngine::changePersonalReaders(QSqlQuery& q, const QSqlDatabase& db, const QString& acting,
                                                        PersonalChange change, const QString& who,
                                                        QString* error) const {
    // SQLite: under the write transaction's lock, the holders read are still the holders.
    if (!userHasRight(db, *this, acting)) {
        *error = missingRightMessage(acting, QStringLiteral("change who reads personal values"));
        return std::nullopt;
    }
    QString sql;
    switch (change) {
    case PersonalChange::Restrict:
    case PersonalChange::Unrestrict:
        // The WHERE clause skips a row that already has the value, so restricting twice affects no
        // row the second time and the method returns false.
        sql = QStringLiteral("UPDATE %1 SET \"RESTRICTED\" = %2 WHERE \"RESTRICTED\" <> %2")
                  .arg(rule())
                  .arg(change == PersonalChange::Restrict ? 1 : 0);
        break;
    case PersonalChange::Allow:
        // A user already on the list is passed over: no row is affected and the insert trigger
        // writes no log entry.
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?) ON CONFLICT DO NOTHING").arg(access(), user());
        break;
    case PersonalChange::Deny: sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(access(), user()); break;
    }
    // Only these two statements have a marker; binding a name to the rule update would not match
    // its SQL.
    const bool named = change == PersonalChange::Allow || change == PersonalChange::Deny;
    if (!run(q, sql, named ? QVariantList{who} : QVariantList{}, error))
        return std::nullopt;
    const bool changed = q.numRowsAffected() > 0;
    // Denying a user who is not listed is an error, unlike the other changes, where having nothing
    // to do is just false.
    if (change == PersonalChange::Deny && !changed) {
        *error = QStringLiteral("%1 is not among the users allowed to read personal values.").arg(who);
        return std::nullopt;
    }
    return changed;
}

bool SqliteEngine::restorePersonalReaders(QSqlQuery& q, const PersonalReaders& readers, QString* error) const {
    // The copied log holds these changes already: its triggers stand aside meanwhile.
    QStringList recreate;
    // The delete trigger can stay, since the restore only updates the rule and inserts readers. An
    // early return leaves a dropped trigger dropped, so the caller's transaction has to undo a
    // failed restore.
    for (const char* trigger : {"SALARY_PERSONAL_RULE_LOG_UPDATE", "SALARY_PERSONAL_ACCESS_LOG_INSERT"}) {
        if (!run(q, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
                 {QString::fromLatin1(trigger)}, error) ||
            !q.next()) {
            *error = error->isEmpty() ? QStringLiteral("the store's trigger %1 is missing.").arg(QLatin1String(trigger))
                                      : *error;
            return false;
        }
        recreate << q.value(0).toString();
        // Ends the read of sqlite_master before the same query object goes on to drop the trigger.
        q.finish();
        if (!run(q, QStringLiteral("DROP TRIGGER %1").arg(quoted(trigger)), {}, error))
            return false;
    }
    // The rule is written only when restricted, which counts on a target whose rule still has its
    // starting 0.
    if (readers.restricted && !run(q, QStringLiteral("UPDATE %1 SET \"RESTRICTED\" = 1").arg(rule()), {}, error))
        return false;
    for (const QString& reader : readers.allowed)
        if (!run(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(access(), user()), {reader}, error))
            return false;
    // The stored CREATE TRIGGER texts run last, once the rows are in, so later changes are logged
    // again.
    return runAll(q, recreate, error);
}

bool SqliteEngine::keepPersonalValuesApart(QSqlQuery& q, int layout, QString* error) const {
    return runAll(q, sqliteStep(layout), error);
}

// Rebuilds just the masked view for the given layout and leaves the rule and the reader list
// alone. IF EXISTS lets it run where the view is absent.
bool SqliteEngine::keepPersonalRuleForFields(QSqlQuery& q, int layout, QString* error) const {
    return runAll(q, {QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoted(kMaskedPersonalView)), maskedView(layout)},
                  error);
}

}  // namespace salary::model::sqlite
