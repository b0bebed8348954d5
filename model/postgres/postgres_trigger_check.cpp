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
// digest of its definition and its function's; and each trigger beside them, which can
// drop or undo what they log.
std::optional<QStringList> PostgresEngine::changedTriggers(const QSqlDatabase& db, QString* error) const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT coalesce(l.\"TRIGGER_NAME\", d.trigger_name), coalesce(l.\"TABLE_NAME\", d.table_name), "
                            "l.\"TRIGGER_NAME\" IS NULL, d.trigger_name IS NULL, d.enabled, d.digest = l.\"DIGEST\" "
                            "FROM %1 l FULL JOIN %2 d ON d.trigger_name = l.\"TRIGGER_NAME\" "
                            "AND d.table_name = l.\"TABLE_NAME\" ORDER BY 3, 2, 1")
                 .arg(quoted(kTriggerListTable), QLatin1String(kTriggerDigestsFunction)),
             {}, error))
        return std::nullopt;
    QStringList found, added;
    bool listed = false;
    while (q.next()) {
        const QString trigger = named(q.value(0).toString(), q.value(1).toString());
        if (q.value(2).toBool()) {
            added << trigger + QStringLiteral(" is not one the store's layout made");
            continue;
        }
        listed = true;
        if (q.value(3).toBool())
            found << trigger + QStringLiteral(" is missing");
        else if (!q.value(4).toBool())
            found << trigger + QStringLiteral(" is disabled");
        else if (!q.value(5).toBool())
            found << trigger + QStringLiteral(", or its function, is not as the store's layout made it");
    }
    // Without the list every trigger would read as added: the empty list is the finding.
    if (!listed)
        return QStringList{
            QStringLiteral("the list of the store's triggers (%1) is empty").arg(QLatin1String(kTriggerListTable))};
    return found + added;
}

}  // namespace salary::model::postgres
