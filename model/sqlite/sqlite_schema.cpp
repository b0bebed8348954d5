// The catalogue's column types, and the find box's reads.
#include "sqlite_engine.h"

#include "model/name_find.h"

namespace salary::model::sqlite {

// The catalogue keeps the declared text.
QString SqliteEngine::catalogueType(const FieldDef& field) const { return columnType(field); }
QString SqliteEngine::catalogueIntegerType() const { return QStringLiteral("INTEGER"); }
QString SqliteEngine::catalogueTextType() const { return QStringLiteral("TEXT"); }

QString SqliteEngine::storedColumnsSql() const {
    return QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
}

QString SqliteEngine::findNameSql(FindFrom from) const {
    const QString order = QStringLiteral(" ORDER BY \"NAME\" COLLATE NOCASE, \"NAME\" LIMIT 1");
    switch (from) {
    case FindFrom::FoldedAtOrAfter:
        return QStringLiteral("SELECT \"NAME\" FROM \"SALARY\" WHERE \"NAME\" COLLATE NOCASE >= ?") + order;
    case FindFrom::SameFoldedAfter:
        return QStringLiteral("SELECT \"NAME\" FROM \"SALARY\" WHERE \"NAME\" COLLATE NOCASE = ? AND \"NAME\" > ?") +
               order;
    case FindFrom::FoldedAfter:
        return QStringLiteral("SELECT \"NAME\" FROM \"SALARY\" WHERE \"NAME\" COLLATE NOCASE > ?") + order;
    }
    return {};
}

// The name itself second: hits of the same name in any case come in NAME order.
QString SqliteEngine::findIndexKeySql() const { return QStringLiteral("\"NAME\" COLLATE NOCASE, \"NAME\""); }

}  // namespace salary::model::sqlite
