/*
 * Finds out which layout a store has, whether this program can use it, and creates it or brings it
 * up to date. The stamp is read twice: before the write transaction, so that a current store costs
 * no lock, and again behind the lock, which settles what is done. A new store takes the path of an
 * old one: it gets the base schema and then the upgrade steps from the first on. The stamp is
 * written after the steps, in their transaction, so a failure on the way returns before any
 * commit.
 */
#include "upgrade.h"

#include "access.h"
#include "audit_chain.h"
#include "change_log.h"
#include "engine.h"
#include "schema_sql.h"
#include "sql_names.h"
#include "sql_query.h"
#include "upgrade_steps.h"
#include "write_transaction.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace salary::model {
namespace {

// Cut to the size the version columns are declared with. With no version set, a null goes into the
// column, not an empty text.
QVariant programVersion() {
    const QString v = QCoreApplication::applicationVersion().left(kProgramVersionSize);
    return v.isEmpty() ? QVariant() : QVariant(v);
}

// Needs the steps to have run, since the first of them adds the two program version columns. One
// of the two is written and the other left alone, so an upgrade keeps the name of the version that
// created the store.
bool recordStamp(QSqlQuery& q, bool created, QString* error) {
    // No WHERE: the version table has the single row that creation inserts.
    const QString set = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?")
                            .arg(quoted(kVersionTable), quoted(kVersionColumn),
                                 quoted(created ? kCreatedByColumn : kUpgradedByColumn));
    return run(q, set, {currentSchemaVersion(), programVersion()}, error);
}

}  // namespace

std::optional<StoreStamp> readStamp(const QSqlDatabase& db, const Engine& engine, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, engine.tableExistsSql(), {QString::fromLatin1(kVersionTable)}, error))
        return std::nullopt;
    StoreStamp stamp;
    // No version table means no store yet, which createOrUpgrade knows by layout 0.
    if (!q.next())
        return stamp;
    q.finish();
    // Every column, for the columns a store of an earlier layout does not have yet.
    if (!run(q, QStringLiteral("SELECT * FROM %1").arg(quoted(kVersionTable)), {}, error))
        return std::nullopt;
    // A version table without its row is an error, not a new store: creating over tables already
    // there would be wrong.
    if (!q.next()) {
        *error = QStringLiteral("its version table is empty.");
        return std::nullopt;
    }
    const QSqlRecord row = q.record();
    stamp.layout = q.value(row.indexOf(QLatin1String(kVersionColumn))).toInt();
    // indexOf gives -1 for a column the store lacks, and the stamp's text then stays as
    // constructed.
    if (const int created = row.indexOf(QLatin1String(kCreatedByColumn)); created >= 0)
        stamp.createdBy = q.value(created).toString();
    if (const int upgraded = row.indexOf(QLatin1String(kUpgradedByColumn)); upgraded >= 0)
        stamp.upgradedBy = q.value(upgraded).toString();
    return stamp;
}

std::optional<bool> needsUpgrade(int layout, QString* error) {
    const int current = currentSchemaVersion();
    if (layout > current) {
        *error = QStringLiteral("it has the layout of version %1, made by a newer program; this program knows "
                                "version %2.")
                     .arg(layout)
                     .arg(current);
        return std::nullopt;
    }
    // Layout 0 passes, as it stands for a store still to be created.
    if (layout != 0 && layout < kBaseSchemaVersion) {
        *error = QStringLiteral("it has the layout of version %1, older than any this program upgrades (version %2 "
                                "and later).")
                     .arg(layout)
                     .arg(kBaseSchemaVersion);
        return std::nullopt;
    }
    return layout != current;
}

bool createOrUpgrade(const QSqlDatabase& db, const Engine& engine, const QString& creator, QString* error,
                     const UpgradeHooks& hooks) {
    auto stamp = readStamp(db, engine, error);
    if (!stamp)
        return false;
    auto needed = needsUpgrade(stamp->layout, error);
    // Tested before the shortcut below, so that a restore into a store already current is refused
    // too, not reported as done. When needsUpgrade failed, its own message stands.
    if (needed && hooks.fillNew && stamp->layout != 0) {
        *error = QStringLiteral("it holds a store already; a restore goes into a new store.");
        return false;
    }
    // No answer is a failure with its message set; an answer of false is success with nothing to
    // do.
    if (!needed || !*needed)
        return needed.has_value();
    WriteTransaction tx(db, engine);
    if (!tx.begin(error)) {
        *error = stamp->layout == 0 ? *error
                                    : QStringLiteral("it must first be upgraded to the layout of version %1. %2")
                                          .arg(currentSchemaVersion())
                                          .arg(*error);
        return false;
    }
    QSqlQuery q(db);
    // Has to come before the second reading of the stamp: a layout read without the lock could be
    // raised by another program before the steps run.
    if (!engine.lockOutOtherCreators(q, error))
        return false;
    // Another program may have done it while this one waited for the lock.
    stamp = readStamp(db, engine, error);
    if (!stamp)
        return false;
    needed = needsUpgrade(stamp->layout, error);
    if (!needed)
        return false;
    if (hooks.fillNew && stamp->layout != 0) {
        *error = QStringLiteral("it holds a store already; a restore goes into a new store.");
        return false;
    }
    // The other program did the work, so the transaction ends with nothing written here.
    if (!*needed)
        return tx.commit(error);
    const bool creating = stamp->layout == 0;
    if (!creating && hooks.beforeUpgrade && !hooks.beforeUpgrade(stamp->layout, error))
        return false;
    int layout = stamp->layout;
    if (creating) {
        for (const QString& sql : createBaseSchemaSql(engine))
            if (!run(q, sql, {}, error))
                return false;
        // Gives the layout alone, as the base table has no other columns yet. recordStamp updates
        // this row later and would change nothing without it.
        if (!run(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(quoted(kVersionTable), quoted(kVersionColumn)),
                 {kBaseSchemaVersion}, error))
            return false;
        layout = kBaseSchemaVersion;
    }
    const auto steps = upgradeSteps();
    // Step i leads from layout base + i to base + i + 1: a store at base + 2 starts with step 2,
    // which makes base + 3, while a new store starts with step 0.
    for (auto i = static_cast<std::size_t>(layout - kBaseSchemaVersion); i < steps.size(); ++i) {
        QString why;
        if (!runUpgradeStep(i, q, engine, &why)) {
            *error = QStringLiteral("the upgrade to the layout of version %1 (%2) failed: %3")
                         .arg(kBaseSchemaVersion + static_cast<int>(i) + 1)
                         .arg(QLatin1String(steps[i].purpose), why);
            return false;
        }
    }
    // After the last step, since a step that changed a trigger later would leave the list out of
    // date.
    if (!engine.listTriggersAsMade(q, error))
        return false;
    if (!recordStamp(q, creating, error))
        return false;
    // The filling shares the transaction with the creation, so no other connection sees the store
    // made but still empty.
    if (creating && hooks.fillNew)
        return hooks.fillNew(error) && tx.commit(error);
    // The grant runs while the change context names the creator. Sealing follows the grant, to
    // take in what it logged, and the context is cleared before the commit.
    if (creating && !creator.isEmpty()) {
        if (!engine.setChangeContext(q, {creator, QStringLiteral("create"), false}, error) ||
            !engine.grantRightToCreator(db, q, creator, error) || !sealPending(db, engine, error) ||
            !engine.clearChangeContext(q, error))
            return false;
    }
    return tx.commit(error);
}

}  // namespace salary::model
