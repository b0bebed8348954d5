/*
 * Hands the upgrade steps for personal values to the engine, and builds the SQL pieces for the
 * masked view and the open columns from the fields of a given layout.
 */
#include "personal_steps.h"

#include "engine.h"
#include "personal_values.h"
#include "schema.h"
#include "sql_names.h"

namespace salary::model {

bool keepPersonalValuesApart(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    return engine.keepPersonalValuesApart(q, layout, error);
}

bool keepPersonalRuleForFields(QSqlQuery& q, const Engine& engine, int layout, QString* error) {
    return engine.keepPersonalRuleForFields(q, layout, error);
}

QString maskedPersonalViewSql(int layout, const std::function<QString(const QString& column)>& withheld) {
    QStringList columns;
    for (const FieldDef& f : fieldsAt(table(TableId::Salpers), layout)) {
        const QString c = quoted(f.name);
        // What withheld returns goes into the select list unchanged, so it must bring its own AS
        // if the view's column is to keep the field's name.
        columns << (isPersonalField(f.name) ? withheld(c) : c);
    }
    return QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3")
        .arg(quoted(kMaskedPersonalView), columns.join(QStringLiteral(", ")), quoted("SALPERS"));
}

QStringList openPersonalColumns(int layout) {
    QStringList open;
    for (const FieldDef& f : fieldsAt(table(TableId::Salpers), layout))
        if (!isPersonalField(f.name))
            open << quoted(f.name);
    return open;
}

}  // namespace salary::model
