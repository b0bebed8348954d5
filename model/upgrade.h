#pragma once

#include "sql_dialect.h"
#include "store.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace salary::model {

std::optional<StoreStamp> readStamp(const QSqlDatabase& db, SqlDialect dialect, QString* error);

// Whether a store of this layout must be created or upgraded before use, and can be.
// False with *error set for a layout this program cannot use at all.
std::optional<bool> needsUpgrade(int layout, QString* error);

// Creates the schema in an empty store, or brings an older store to the current
// layout: every step from its layout on, in one write transaction, the version raised
// with them. A new store grants the update right to creator (when not empty).
// False with *error set, and the store as it was, when it cannot.
bool createOrUpgrade(const QSqlDatabase& db, SqlDialect dialect, const QString& creator, QString* error);

}  // namespace salary::model
