/*
 * Reads and sets, through the raw sqlite3 handle, what Qt's driver leaves out. Each function
 * fetches the handle again for its call; the one lasting link is the LockWait pointer, which
 * SQLite hands back to waitOnce whenever another connection holds the lock.
 */
#include "sqlite_connection.h"

#include "sqlite_handle.h"
#include "model/store_opening.h"

#include <sqlite3.h>

#include <thread>

namespace salary::model::sqlite {

bool inTransaction(const QSqlDatabase& db) {
    sqlite3* handle = sqliteHandle(db);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

void refuseQuotedStrings(const QSqlDatabase& db) {
    if (sqlite3* handle = sqliteHandle(db)) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
    }
}

bool connectionReadOnly(const QSqlDatabase& db) {
    sqlite3* handle = sqliteHandle(db);
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

namespace {

// SQLite counts its calls for one lock from 0, so 0 restarts the clock. Returning 0 gives up and
// the statement fails as busy; 1 tries again. With a limit of 100 ms, a call at 80 ms sleeps 20
// and the next gives up.
int waitOnce(void* context, int tries) {
    auto* wait = static_cast<LockWait*>(context);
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

void waitForOtherWriters(const QSqlDatabase& db, LockWait* wait) {
    if (sqlite3* handle = sqliteHandle(db))
        sqlite3_busy_handler(handle, waitOnce, wait);
}

}  // namespace salary::model::sqlite
