/*
 * Adds the columns that one layout brings and then rebuilds the triggers of the tables concerned,
 * one table after the other. All statements share the query q, and the first failure ends the step
 * with false, without undoing here what ran before it.
 */
#include "field_steps.h"

#include "change_log_sql.h"
#include "engine.h"
#include "personal_steps.h"
#include "schema.h"
#include "schema_sql.h"
#include "sql_names.h"
#include "sql_query.h"

#include <optional>

namespace salary::model {
namespace {

// Three outcomes: true or false for the column, and nullopt when the question itself failed, which
// must not be taken for a missing column.
std::optional<bool> haveColumn(QSqlQuery& q, const Engine& engine, const char* table, const char* column,
                               QString* error) {
    if (!run(q, engine.columnExistsSql(), {QString::fromLatin1(table), QString::fromLatin1(column)}, error))
        return std::nullopt;
    const bool found = q.next();
    q.finish();
    return found;
}

}  // namespace

bool addFieldsOfLayout(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    for (std::size_t i = 0; i < tables().size(); ++i) {
        const TableDef& t = tables()[i];
        bool gained = false;
        for (const FieldDef& f : t.fields) {
            if (f.since != layout)
                continue;
            // Set even if the column already exists, so the triggers are rebuilt in that case too.
            gained = true;
            const auto have = haveColumn(q, engine, t.name, f.name, error);
            if (!have)
                return false;
            const QString add = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(t.name), columnDefinition(engine, f));
            if (!*have && !run(q, add, {}, error))
                return false;
        }
        // This cast is right only while tables() keeps the order of TableId.
        const auto id = static_cast<TableId>(i);
        if (gained && !runAll(q,
                              engine.replaceChangeLogTriggersSql(t, layout) +
                                  engine.replaceInputsVersionTriggerSql(id, layout),
                              error))
            return false;
        if (gained && id == TableId::Salpers && !keepPersonalRuleForFields(q, engine, layout, error))
            return false;
    }
    return true;
}

}  // namespace salary::model
