// Whether a store's triggers are as its layout made them.
#include "postgres_engine.h"

#include "postgres_steps.h"

#include "model/sql_names.h"
#include "model/sql_query.h"

#include <QSqlQuery>

namespace salary::model::postgres {
namespace {

QString named(const QString& trigger, const QString& table) {
    return QStringLiteral("the trigger %1 of %2").arg(trigger, table);
}

}  // namespace

// Each trigger of the list the store kept when its layout was last made, compared by a
// digest of its definition and its function's.
std::optional<QStringList> PostgresEngine::changedTriggers(const QSqlDatabase& db, QString* error) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT l.\"TRIGGER_NAME\", l.\"TABLE_NAME\", d.trigger_name IS NULL, d.enabled, "
                            "d.digest = l.\"DIGEST\" FROM %1 l LEFT JOIN %2 d ON d.trigger_name = l.\"TRIGGER_NAME\" "
                            "AND d.table_name = l.\"TABLE_NAME\" ORDER BY l.\"TABLE_NAME\", l.\"TRIGGER_NAME\"")
                 .arg(quoted(kTriggerListTable), QLatin1String(kTriggerDigestsFunction)),
             {}, error))
        return std::nullopt;
    QStringList found;
    bool listed = false;
    while (q.next()) {
        listed = true;
        const QString trigger = named(q.value(0).toString(), q.value(1).toString());
        if (q.value(2).toBool())
            found << trigger + QStringLiteral(" is missing");
        else if (!q.value(3).toBool())
            found << trigger + QStringLiteral(" is disabled");
        else if (!q.value(4).toBool())
            found << trigger + QStringLiteral(", or its function, is not as the store's layout made it");
    }
    if (!listed)
        found << QStringLiteral("the list of the store's triggers (%1) is empty").arg(QLatin1String(kTriggerListTable));
    // One added beside them can drop or undo what they log.
    if (!run(q,
             QStringLiteral("SELECT d.trigger_name, d.table_name FROM %1 d WHERE NOT EXISTS (SELECT 1 FROM %2 l "
                            "WHERE l.\"TRIGGER_NAME\" = d.trigger_name AND l.\"TABLE_NAME\" = d.table_name) "
                            "ORDER BY d.table_name, d.trigger_name")
                 .arg(QLatin1String(kTriggerDigestsFunction), quoted(kTriggerListTable)),
             {}, error))
        return std::nullopt;
    while (q.next())
        found << named(q.value(0).toString(), q.value(1).toString()) +
                     QStringLiteral(" is not one the store's layout made");
    return found;
}

}  // namespace salary::model::postgres
