#include "digest_steps.h"

#include "store_identity.h"

#include "change_log_sql.h"
#include "sql_names.h"
#include "sql_query.h"
#include "value_digest.h"

namespace salary::model {
namespace {

std::optional<bool> storeHasHistory(QSqlQuery& q, QString* error) {
    // Every detail row has its employee: SALARY's rows stand for all three tables.
    if (!run(q,
             QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM %1) OR EXISTS (SELECT 1 FROM \"SALARY\") "
                            "THEN 1 ELSE 0 END")
                 .arg(quoted(kChangeLogTable)),
             {}, error) ||
        !q.next())
        return std::nullopt;
    const bool has = q.value(0).toInt() != 0;
    q.finish();
    return has;
}

QString baselineSql(SqlDialect dialect) {
    if (dialect == SqlDialect::Sqlite)
        return QStringLiteral("INSERT INTO %1 (\"CHANGED_AT\", \"SOURCE\", \"TABLE_NAME\", \"ACTION\", \"NEW_VALUE\") "
                              "VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), 'upgrade', ?, '%2', ?)")
            .arg(quoted(kChangeLogTable), QLatin1String(kDigestAction));
    return QStringLiteral("INSERT INTO %1 (\"ENTRY_ID\", \"CHANGED_AT\", \"DB_USER\", \"SOURCE\", \"TABLE_NAME\", "
                          "\"ACTION\", \"NEW_VALUE\") SELECT coalesce(max(\"ENTRY_ID\"), 0) + 1, "
                          "to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
                          "session_user, 'upgrade', ?, '%2', ? FROM %1")
        .arg(quoted(kChangeLogTable), QLatin1String(kDigestAction));
}

}  // namespace

bool keepValueDigests(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    if (dialect == SqlDialect::Postgres) {
        const QString schema = storeSchema(q, error);
        if (schema.isEmpty())
            return false;
        if (!runAll(q,
                    QStringList{QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(kChangeOrderTable)),
                     pgValueDigestsFunctionSql(schema), pgLogDigestFunctionSql(schema)}
                        + holderFunctionsSql(QLatin1String(kDigestFunction)),
                    error))
            return false;
    }
    const auto history = storeHasHistory(q, error);
    if (!history)
        return false;
    // A new store starts from nothing, which is the digest of empty tables.
    if (!*history)
        return true;
    const auto digests = tableDigests(q, dialect, layout, error);
    if (!digests)
        return false;
    for (std::size_t i = 0; i < digests->size(); ++i)
        if (!run(q, baselineSql(dialect), {QString::fromLatin1(tables()[i].name), digestText((*digests)[i])}, error))
            return false;
    return true;
}

}  // namespace salary::model
