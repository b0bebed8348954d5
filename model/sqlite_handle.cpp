/*
 * Reaches the sqlite3 connection under Qt's driver and asks or sets there what Qt does not offer.
 * Everything goes through sqliteHandle(); when that gives null, the questions answer false and the
 * settings do nothing.
 */
#include "sqlite_handle.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <thread>

namespace salary::model {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The cast below is valid only when the variant holds a sqlite3*.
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

namespace {

// SQLite calls this while a lock is held elsewhere, with tries counting from 0 for each wait; 0
// gives up with SQLITE_BUSY, 1 tries again. With a limit of 100 ms it retries about every 20 ms
// until 100 ms have passed.
int waitOnce(void* context, int tries) {
    auto* wait = static_cast<SqliteLockWait*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        wait->since = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - wait->since);
    if (waited >= wait->limit)
        return 0;
    if (wait->waiting)
        wait->waiting(waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 1;
}

}  // namespace

void sqliteWaitForLocks(const QSqlDatabase& db, SqliteLockWait* wait) {
    if (sqlite3* handle = sqliteHandle(db))
        sqlite3_busy_handler(handle, waitOnce, wait);
}

}  // namespace salary::model
