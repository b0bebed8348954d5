#pragma once

#include <QSqlDatabase>

struct sqlite3;

namespace salary::model {

// The SQLite connection under a QSQLITE database, for what Qt's driver does not
// tell; null for any other driver or a closed connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);

}  // namespace salary::model
