#include "field_steps.h"

#include "engines.h"
#include "change_log_sql.h"
#include "personal_steps.h"
#include "row_version_steps.h"
#include "schema.h"
#include "schema_sql.h"
#include "sql_names.h"
#include "sql_query.h"

#include <optional>

namespace salary::model {
namespace {

std::optional<bool> haveColumn(QSqlQuery& q, SqlDialect dialect, const char* table, const char* column,
                               QString* error) {
    if (!run(q, columnExistsSql(dialect), {QString::fromLatin1(table), QString::fromLatin1(column)}, error))
        return std::nullopt;
    const bool found = q.next();
    q.finish();
    return found;
}

}  // namespace

bool addFieldsOfLayout(QSqlQuery& q, SqlDialect dialect, int layout, QString* error) {
    for (std::size_t i = 0; i < tables().size(); ++i) {
        const TableDef& t = tables()[i];
        bool gained = false;
        for (const FieldDef& f : t.fields) {
            if (f.since != layout)
                continue;
            gained = true;
            const auto have = haveColumn(q, dialect, t.name, f.name, error);
            if (!have)
                return false;
            const QString add = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(t.name), columnDefinition(dialect, f));
            if (!*have && !run(q, add, {}, error))
                return false;
        }
        const auto id = static_cast<TableId>(i);
        if (gained && !runAll(q,
                              engineFor(dialect).replaceChangeLogTriggersSql(t, layout) +
                                  replaceInputsVersionTriggerSql(dialect, id, layout),
                              error))
            return false;
        if (gained && id == TableId::Salpers && !keepPersonalRuleForFields(q, engineFor(dialect), layout, error))
            return false;
    }
    return true;
}

}  // namespace salary::model
