#pragma once

#include <QSqlDatabase>

namespace salary::model {
struct LockWait;
}

namespace salary::model::sqlite {

// What Qt's driver does not tell or set, through the connection's sqlite3 handle.
// Each does nothing (or says no) for a closed connection.

// Whether a transaction is open on the connection: SQLite ends one by itself when a
// write fails for a full disk or an I/O error.
bool inTransaction(const QSqlDatabase& db);

// Makes a double-quoted word that names nothing an error, as standard SQL has it,
// instead of a string.
void refuseQuotedStrings(const QSqlDatabase& db);

// Whether the connection's database cannot be written: opened read-only.
bool connectionReadOnly(const QSqlDatabase& db);

// Waits for another connection's write lock as wait says; wait lives as long as the
// connection.
void waitForOtherWriters(const QSqlDatabase& db, LockWait* wait);

}  // namespace salary::model::sqlite
