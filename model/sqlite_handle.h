#pragma once

#include <QSqlDatabase>

#include <chrono>
#include <functional>

struct sqlite3;

namespace salary::model {

// The SQLite connection under a QSQLITE database, for what Qt's driver does not
// tell; null for any other driver or a closed connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Whether a transaction is open on the connection: SQLite ends one by itself when a
// write fails for a full disk or an I/O error.
bool sqliteInTransaction(const QSqlDatabase& db);

// Makes a double-quoted word that names nothing an error, as standard SQL has it,
// instead of a string.
void sqliteRefuseQuotedStrings(const QSqlDatabase& db);

// Whether the connection's database cannot be written: opened read-only.
bool sqliteReadOnly(const QSqlDatabase& db);

// How a connection waits for another's write lock: for up to limit, telling waiting
// how long it has waited so far between its tries. Lives as long as the connection.
struct SqliteLockWait {
    std::chrono::milliseconds limit{0};
    std::function<void(std::chrono::milliseconds waited)> waiting;
    std::chrono::steady_clock::time_point since;
};
void sqliteWaitForLocks(const QSqlDatabase& db, SqliteLockWait* wait);

}  // namespace salary::model
