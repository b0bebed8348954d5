#pragma once

#include <libpq-fe.h>

class QSqlDatabase;

namespace salary::model::postgres {

// libpq's connection under a Qt database of the PostgreSQL driver; null when closed.
PGconn* postgresHandle(const QSqlDatabase& db);

}  // namespace salary::model::postgres
