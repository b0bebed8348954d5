#pragma once

#include "store_stamp.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace salary::model {

class Engine;

std::optional<StoreStamp> readStamp(const QSqlDatabase& db, const Engine& engine, QString* error);

// Whether a store of this layout must be created or upgraded before use, and can be.
// False with *error set for a layout this program cannot use at all.
std::optional<bool> needsUpgrade(int layout, QString* error);

// What happens around a creation or an upgrade, inside its write transaction.
struct UpgradeHooks {
    // Before the steps of an upgrade from layout, once no other program can upgrade
    // meanwhile: false with *error set keeps the store as it was.
    std::function<bool(int layout, QString* error)> beforeUpgrade;
    // For a store that must be new: fills the store just created, in place of granting
    // the right to its creator. A store already there is refused.
    std::function<bool(QString* error)> fillNew;
};

// Creates the schema in an empty store, or brings an older store to the current
// layout: every step from its layout on, in one write transaction, the version raised
// with them. A new SQLite store grants the update right to creator (when not empty);
// on PostgreSQL the database user who creates the store holds it.
// False with *error set, and the store as it was, when it cannot.
bool createOrUpgrade(const QSqlDatabase& db, const Engine& engine, const QString& creator, QString* error,
                     const UpgradeHooks& hooks = {});

}  // namespace salary::model
