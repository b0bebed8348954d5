// The catalogue's column types, and the find box's reads.
#include "postgres_engine.h"

#include "model/name_find.h"

namespace salary::model::postgres {

// The catalogue's own spelling of the types.
QString PostgresEngine::catalogueType(const FieldDef& field) const {
    switch (field.type) {
    case FieldType::Alpha: return QStringLiteral("character varying(%1)").arg(field.size);
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Logical: return QStringLiteral("smallint");
    case FieldType::Number:
    case FieldType::Money: return QStringLiteral("double precision");
    case FieldType::Bcd: return QStringLiteral("numeric(32,%1)").arg(kBcdDecimals);
    }
    return {};
}

QString PostgresEngine::catalogueIntegerType() const { return QStringLiteral("bigint"); }
QString PostgresEngine::catalogueTextType() const { return QStringLiteral("text"); }

QString PostgresEngine::storedColumnsSql() const {
    return QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a"
                          " JOIN pg_class c ON c.oid = a.attrelid"
                          " JOIN pg_namespace n ON n.oid = c.relnamespace"
                          " WHERE n.nspname = current_schema() AND c.relname = ?"
                          " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
}

// The pattern operators compare bytes, as the index's text_pattern_ops orders them.
QString PostgresEngine::findNameSql(FindFrom from) const {
    const QString order = QStringLiteral(" ORDER BY lower(\"NAME\") USING ~<~, \"NAME\" LIMIT 1");
    switch (from) {
    case FindFrom::FoldedAtOrAfter:
        return QStringLiteral("SELECT \"NAME\" FROM \"SALARY\" WHERE lower(\"NAME\") ~>=~ ?") + order;
    case FindFrom::SameFoldedAfter:
        return QStringLiteral("SELECT \"NAME\" FROM \"SALARY\" WHERE lower(\"NAME\") = ? AND \"NAME\" > ?") + order;
    case FindFrom::FoldedAfter:
        return QStringLiteral("SELECT \"NAME\" FROM \"SALARY\" WHERE lower(\"NAME\") ~>~ ?") + order;
    }
    return {};
}

// The name itself second: hits of the same name in any case come in NAME order.
QString PostgresEngine::findIndexKeySql() const { return QStringLiteral("lower(\"NAME\") text_pattern_ops, \"NAME\""); }

}  // namespace salary::model::postgres
