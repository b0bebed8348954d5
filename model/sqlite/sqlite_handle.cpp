/*
 * Takes the sqlite3 pointer out of the driver's QVariant, checking the type name before the cast;
 * the driver still owns the connection.
 */
#include "sqlite_handle.h"

#include <QSqlDriver>
#include <QVariant>

namespace salary::model {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace salary::model
