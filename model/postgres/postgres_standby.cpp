// A store opened on a hot standby: read as its primary's changes are replayed, never
// written.
#include "postgres_engine.h"
#include "postgres_handle.h"

#include "model/sql_query.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace salary::model::postgres {

bool PostgresEngine::isFollowingCopy(const QSqlDatabase& db, bool* copy, QString* error) const {
    // The server reports whether it is a hot standby with every change of it (from
    // PostgreSQL 14 on): no query needed before each write.
    if (PGconn* handle = postgresHandle(db)) {
        if (const char* standby = PQparameterStatus(handle, "in_hot_standby")) {
            *copy = qstrcmp(standby, "on") == 0;
            return true;
        }
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT pg_is_in_recovery()"), {}, error) || !q.next())
        return false;
    *copy = q.value(0).toBool();
    return true;
}

// A standby hears no notices (LISTEN is refused in recovery): the log position it has
// replayed moves with every change that arrives, and only then.
std::optional<qint64> PostgresEngine::readOnlyVersion(const QSqlDatabase& db) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT (pg_last_wal_replay_lsn() - '0/0'::pg_lsn)::bigint")) || !q.next() ||
        q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toLongLong();
}

}  // namespace salary::model::postgres
