#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace salary::model {

class Engine;

// Finding employees by the start of the name without regard to letter case, through
// the index made for it: hits come in the order of the names with their ASCII
// letters made small (as both stores fold them), the same name in several spellings
// in NAME order. Typed characters are matched as they stand: none has a meaning of
// its own.

// How a find read starts: at the first name folded not before a bound, at a later
// spelling of the same folded name, or at the first name folded after it.
enum class FindFrom { FoldedAtOrAfter, SameFoldedAfter, FoldedAfter };

// Each engine's findNameSql is the read: a range read, never LIKE, so that a typed % or
// _ is a character like any other and a bound parameter keeps the index usable for
// every plan. It is the read, one name, answered by the find index alone.
// It binds the folded bound and, for SameFoldedAfter, the name after which to start.

// What both stores' find index compares: the text with its ASCII capitals made small.
QString foldedForFind(const QString& text);

// The first employee whose name starts with prefix, after the employee named after
// when given. Nothing when there is none or the prefix is empty; false with *error
// set when a read fails.
bool findNameByPrefix(const QSqlDatabase& db, const Engine& engine, const QString& prefix,
                      const std::optional<QString>& after, std::optional<QString>* found, QString* error);

}  // namespace salary::model
