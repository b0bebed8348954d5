#pragma once

#include <libpq-fe.h>

class QSqlDatabase;

namespace salary::model::postgres {

// libpq's connection under a Qt database of the PostgreSQL driver; null when closed.
PGconn* postgresHandle(const QSqlDatabase& db);

// Takes the result of a read sent ahead on the connection (DirectQuery::execAhead),
// to be read later, so that another statement can run on it.
void settleReads(PGconn* db);

}  // namespace salary::model::postgres
