// Whether a store's triggers are as its layout made them.
#include "sqlite_engine.h"

#include "model/sql_query.h"
#include "model/upgrade.h"
#include "model/upgrade_steps.h"

#include <QSqlQuery>

#include <atomic>
#include <map>
#include <mutex>

namespace salary::model::sqlite {
namespace {

// Keyed by trigger name, with the table first and the SQL second, the same shape readTriggers
// gives, so the two can be compared directly.
StoredTriggers fromList(std::span<const MadeTrigger> listed) {
    StoredTriggers triggers;
    for (const MadeTrigger& t : listed)
        triggers.insert(QString::fromUtf8(t.name), {QString::fromUtf8(t.table), QString::fromUtf8(t.sql)});
    return triggers;
}

// The build's list; made in memory, once per layout, only where a test has added
// steps after the build.
std::optional<StoredTriggers> triggersAsMade(const SqliteEngine& engine, const TriggersAsMade& listed,
                                             QString* error) {
    // The cache is shared by the whole process and keyed by layout number. The lock is held while
    // a list is being made, so a second thread waits and then finds it instead of making its own.
    static std::mutex mutex;
    static std::map<int, StoredTriggers> made;
    const std::lock_guard lock(mutex);
    const int layout = currentSchemaVersion();
    if (const auto it = made.find(layout); it != made.end())
        return it->second;
    const auto triggers = layout == listed.layout ? fromList(listed.triggers) : triggersOfNewStore(engine, error);
    // A failure is not remembered, so the next call tries again.
    if (triggers)
        made[layout] = *triggers;
    return triggers;
}

QString named(const QString& trigger, const QString& table) {
    return QStringLiteral("the trigger %1 of %2").arg(trigger, table);
}

}  // namespace

// Adds to what the map already holds without clearing it; callers pass an empty one.
bool readTriggers(const QSqlDatabase& db, StoredTriggers* triggers, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger'"), {}, error))
        return false;
    while (q.next())
        triggers->insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    return true;
}

std::optional<StoredTriggers> triggersOfNewStore(const SqliteEngine& engine, QString* error) {
    // Qt keeps connection names for the whole process, so each call needs its own, or two at once
    // would replace each other's connection.
    static std::atomic<int> next{0};
    const QString connection = QStringLiteral("salary-triggers-as-made-%1").arg(++next);
    StoredTriggers triggers;
    bool ok = false;
    {
        // The block ends the life of db before removeDatabase is called; Qt warns of a connection
        // still in use if a copy remains. The in-memory database vanishes on close, so the
        // triggers are read out before that.
        QSqlDatabase db = QSqlDatabase::addDatabase(engine.qtDriverName(), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ok = db.open() && createOrUpgrade(db, engine, QString(), error) && readTriggers(db, &triggers, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return std::nullopt;
    return triggers;
}

// What is made is what the layout's steps make in a new store.
std::optional<QStringList> SqliteEngine::changedTriggers(const QSqlDatabase& db, QString* error) const {
    // An empty list means the triggers match; no value means that could not be found out, with the
    // reason in error.
    const auto expected = triggersAsMade(*this, listed_, error);
    StoredTriggers stored;
    if (!expected || !readTriggers(db, &stored, error))
        return std::nullopt;
    QStringList found;
    for (auto it = expected->cbegin(); it != expected->cend(); ++it) {
        // The SQL is compared as plain text, so even a different space counts as a change. A
        // trigger of the same name on another table is reported too, under the table it was
        // expected on.
        const auto there = stored.constFind(it.key());
        if (there == stored.cend())
            found << named(it.key(), it->table) + QStringLiteral(" is missing");
        else if (there->sql != it->sql || there->table != it->table)
            found << named(it.key(), it->table) + QStringLiteral(" is not as the store's layout made it");
    }
    // One added beside them can drop or undo what they log.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (!expected->contains(it.key()))
            found << named(it.key(), it->table) + QStringLiteral(" is not one the store's layout made");
    return found;
}

}  // namespace salary::model::sqlite
