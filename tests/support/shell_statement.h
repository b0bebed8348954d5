#pragma once

#include "model/store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

namespace salary::testing {

// A statement sent on a store's connection as the database shell sends it: past the
// program's checks, telling the triggers nothing. False, with the reason in *error,
// when the server refuses it.
inline bool shell(const model::Store& store, const QString& sql, QString* error = nullptr) {
    QSqlQuery q(store.database());
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace salary::testing
