#include "sqlite_handle.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace salary::model {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool sqliteInTransaction(const QSqlDatabase& db) {
    sqlite3* handle = sqliteHandle(db);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

void sqliteRefuseQuotedStrings(const QSqlDatabase& db) {
    if (sqlite3* handle = sqliteHandle(db)) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
    }
}

bool sqliteReadOnly(const QSqlDatabase& db) {
    sqlite3* handle = sqliteHandle(db);
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

}  // namespace salary::model
