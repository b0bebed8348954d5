#include "name_find.h"

#include "sql_query.h"

#include <QSqlQuery>

namespace salary::model {

QString findNameSql(SqlDialect dialect, FindFrom from) {
    // Range reads, never LIKE: a typed % or _ is a character like any other, and a
    // bound parameter keeps the index usable for every plan.
    if (dialect == SqlDialect::Sqlite) {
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
    }
    // The pattern operators compare bytes, as the index's text_pattern_ops orders them.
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

QString foldedForFind(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

namespace {

bool readOne(const QSqlDatabase& db, const QString& sql, const QVariantList& values, std::optional<QString>* name,
             QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, sql, values, error))
        return false;
    *name = q.next() ? std::optional<QString>(q.value(0).toString()) : std::nullopt;
    return true;
}

}  // namespace

bool findNameByPrefix(const QSqlDatabase& db, SqlDialect dialect, const QString& prefix,
                      const std::optional<QString>& after, std::optional<QString>* found, QString* error) {
    found->reset();
    if (prefix.isEmpty())
        return true;
    const QString wanted = foldedForFind(prefix);
    // Folded names that start with the prefix come together, from the prefix on: the
    // first name read either starts with it or there is no (further) hit.
    std::optional<QString> name;
    const QString folded = after ? foldedForFind(*after) : QString();
    if (!after || folded.toUtf8() < wanted.toUtf8()) {
        if (!readOne(db, findNameSql(dialect, FindFrom::FoldedAtOrAfter), {wanted}, &name, error))
            return false;
    } else {
        if (!readOne(db, findNameSql(dialect, FindFrom::SameFoldedAfter), {folded, *after}, &name, error))
            return false;
        if (!name && !readOne(db, findNameSql(dialect, FindFrom::FoldedAfter), {folded}, &name, error))
            return false;
    }
    if (name && foldedForFind(*name).startsWith(wanted))
        *found = name;
    return true;
}

}  // namespace salary::model
