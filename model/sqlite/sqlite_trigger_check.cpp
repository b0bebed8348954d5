// Whether a store's triggers are as its layout made them.
#include "sqlite_engine.h"

#include "model/sql_query.h"
#include "model/upgrade.h"
#include "model/upgrade_steps.h"

#include <QMap>
#include <QSqlQuery>

#include <atomic>
#include <map>
#include <mutex>

namespace salary::model::sqlite {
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
std::optional<Triggers> triggersAsMade(const SqliteEngine& engine, QString* error) {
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
        QSqlDatabase db = QSqlDatabase::addDatabase(engine.qtDriverName(), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ok = db.open() && createOrUpgrade(db, engine, QString(), error) &&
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

}  // namespace

// What is made is what the layout's steps make in a new store.
std::optional<QStringList> SqliteEngine::changedTriggers(const QSqlDatabase& db, QString* error) const {
    const auto expected = triggersAsMade(*this, error);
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

}  // namespace salary::model::sqlite
