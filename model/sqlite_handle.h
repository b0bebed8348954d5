#pragma once

#include <QSqlDatabase>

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

}  // namespace salary::model
