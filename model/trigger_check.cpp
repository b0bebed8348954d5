#include "trigger_check.h"

#include "sql_names.h"
#include "sql_query.h"
#include "trigger_guard_steps.h"
#include "upgrade.h"
#include "upgrade_steps.h"

#include <QMap>
#include <QSqlQuery>

#include <atomic>
#include <map>
#include <mutex>

namespace salary::model {
namespace {

struct Trigger {
    QString table;
    QString sql;
};
using Triggers = QMap<QString, Trigger>;  // by name

bool readSqliteTriggers(const QSqlDatabase& db, Triggers* triggers, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger'"), {}, error))
        return false;
    while (q.next())
        triggers->insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    return true;
}

// What the steps make in a new store, made once per layout in memory.
std::optional<Triggers> sqliteTriggersAsMade(QString* error) {
    static std::mutex mutex;
    static std::map<int, Triggers> made;
    const std::lock_guard lock(mutex);
    const int layout = currentSchemaVersion();
    if (const auto it = made.find(layout); it != made.end())
        return it->second;
    static std::atomic<int> next{0};
    const QString connection = QStringLiteral("salary-triggers-as-made-%1").arg(++next);
    Triggers triggers;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriverName(SqlDialect::Sqlite), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ok = db.open() && createOrUpgrade(db, SqlDialect::Sqlite, QString(), error) &&
             readSqliteTriggers(db, &triggers, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return std::nullopt;
    made[layout] = triggers;
    return triggers;
}

QString named(const QString& trigger, const QString& table) {
    return QStringLiteral("the trigger %1 of %2").arg(trigger, table);
}

std::optional<QStringList> changedSqlite(const QSqlDatabase& db, QString* error) {
    const auto expected = sqliteTriggersAsMade(error);
    Triggers stored;
    if (!expected || !readSqliteTriggers(db, &stored, error))
        return std::nullopt;
    QStringList found;
    for (auto it = expected->cbegin(); it != expected->cend(); ++it) {
        const auto there = stored.constFind(it.key());
        if (there == stored.cend())
            found << named(it.key(), it->table) + QStringLiteral(" is missing");
        else if (there->sql != it->sql || there->table != it->table)
            found << named(it.key(), it->table) + QStringLiteral(" is not as the store's layout made it");
    }
    return found;
}

std::optional<QStringList> changedPostgres(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT l.\"TRIGGER_NAME\", l.\"TABLE_NAME\", d.trigger_name IS NULL, d.enabled, "
                            "d.digest = l.\"DIGEST\" FROM %1 l LEFT JOIN %2 d ON d.trigger_name = l.\"TRIGGER_NAME\" "
                            "AND d.table_name = l.\"TABLE_NAME\" ORDER BY l.\"TABLE_NAME\", l.\"TRIGGER_NAME\"")
                 .arg(quoted(kTriggerListTable), QLatin1String(kTriggerDigestsFunction)),
             {}, error))
        return std::nullopt;
    QStringList found;
    bool listed = false;
    while (q.next()) {
        listed = true;
        const QString trigger = named(q.value(0).toString(), q.value(1).toString());
        if (q.value(2).toBool())
            found << trigger + QStringLiteral(" is missing");
        else if (!q.value(3).toBool())
            found << trigger + QStringLiteral(" is disabled");
        else if (!q.value(4).toBool())
            found << trigger + QStringLiteral(", or its function, is not as the store's layout made it");
    }
    if (!listed)
        found << QStringLiteral("the list of the store's triggers (%1) is empty").arg(QLatin1String(kTriggerListTable));
    return found;
}

}  // namespace

std::optional<QStringList> changedTriggers(const QSqlDatabase& db, SqlDialect dialect, QString* error) {
    return dialect == SqlDialect::Sqlite ? changedSqlite(db, error) : changedPostgres(db, error);
}

}  // namespace salary::model
