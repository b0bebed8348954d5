#include "digest_steps.h"

#include "change_log_sql.h"
#include "engine.h"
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

}  // namespace

bool keepValueDigests(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    if (!engine.keepDigestFunctions(q, error))
        return false;
    const auto history = storeHasHistory(q, error);
    if (!history)
        return false;
    // A new store starts from nothing, which is the digest of empty tables.
    if (!*history)
        return true;
    const auto digests = tableDigests(q, engine, layout, error);
    if (!digests)
        return false;
    for (std::size_t i = 0; i < digests->size(); ++i)
        if (!run(q, engine.digestBaselineSql(), {QString::fromLatin1(tables()[i].name), digestText((*digests)[i])},
                 error))
            return false;
    return true;
}

}  // namespace salary::model
