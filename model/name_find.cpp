/*
 * Steps through the names that share a prefix, one hit per call: the caller passes the last hit as
 * after to get the next. Each call makes one or two single-row reads and keeps no state between
 * calls.
 */
#include "name_find.h"

#include "engine.h"
#include "sql_query.h"

#include <QSqlQuery>

namespace salary::model {

QString foldedForFind(const QString& text) {
    QString folded = text;
    // Only A to Z change, each by 32: "ÉMILE" becomes "Émile".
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

bool findNameByPrefix(const QSqlDatabase& db, const Engine& engine, const QString& prefix,
                      const std::optional<QString>& after, std::optional<QString>* found, QString* error) {
    found->reset();
    if (prefix.isEmpty())
        return true;
    const QString wanted = foldedForFind(prefix);
    // Folded names that start with the prefix come together, from the prefix on: the
    // first name read either starts with it or there is no (further) hit.
    std::optional<QString> name;
    const QString folded = after ? foldedForFind(*after) : QString();
    // With prefix "sm" and after "Jones", the search starts at "sm" itself. The comparison uses
    // UTF-8 bytes because QString's own order differs for characters beyond U+FFFF.
    if (!after || folded.toUtf8() < wanted.toUtf8()) {
        if (!readOne(db, engine.findNameSql(FindFrom::FoldedAtOrAfter), {wanted}, &name, error))
            return false;
    } else {
        // After "SMITH" come other spellings such as "Smith", and only when none is left the first
        // name folded past "smith".
        if (!readOne(db, engine.findNameSql(FindFrom::SameFoldedAfter), {folded, *after}, &name, error))
            return false;
        if (!name && !readOne(db, engine.findNameSql(FindFrom::FoldedAfter), {folded}, &name, error))
            return false;
    }
    if (name && foldedForFind(*name).startsWith(wanted))
        *found = name;
    return true;
}

}  // namespace salary::model
