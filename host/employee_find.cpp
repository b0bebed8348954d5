#include "employee_find.h"

#include <algorithm>

namespace salary::host {
namespace {

// The spellings of one character without regard to case, in ascending order.
QString spellings(QChar c) {
    QString s;
    for (const QChar v : {c.toUpper(), c.toLower(), c})
        if (!s.contains(v))
            s += v;
    std::sort(s.begin(), s.end());
    return s;
}

// The lowest spelling of prefix from position `from` on.
QString lowestFrom(const QString& prefix, qsizetype from) {
    QString s;
    for (qsizetype i = from; i < prefix.size(); ++i)
        s += spellings(prefix[i]).front();
    return s;
}

bool startsWithAnyCase(const QString& name, const QString& prefix) {
    if (name.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (!spellings(prefix[i]).contains(name[i]))
            return false;
    return true;
}

// The lowest text after name that can start with a spelling of prefix, or nothing
// when every spelling sorts before name. name does not start with one.
std::optional<QString> nextCandidate(const QString& name, const QString& prefix) {
    qsizetype i = 0;
    while (i < prefix.size() && i < name.size() && spellings(prefix[i]).contains(name[i]))
        ++i;
    if (i == name.size())  // name is shorter than the prefix and a spelling of its start
        return name + lowestFrom(prefix, i);
    // Raise the character at i, or one before it, to the next spelling above name's.
    for (qsizetype j = std::min(i, prefix.size() - 1); j >= 0; --j) {
        const QString options = spellings(prefix[j]);
        const auto above = std::upper_bound(options.begin(), options.end(), name[j]);
        if (above != options.end())
            return name.left(j) + *above + lowestFrom(prefix, j + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> findEmployeeByPrefix(const model::Store& store, const QString& prefix,
                                            const std::optional<QString>& after) {
    if (prefix.isEmpty())
        return std::nullopt;
    QString bound = lowestFrom(prefix, 0);
    bool strictlyAfter = false;
    if (after && *after >= bound) {
        bound = *after;
        strictlyAfter = true;
    }
    while (true) {
        std::optional<model::Record> hit = strictlyAfter ? std::nullopt : store.employeeNamed(bound);
        if (!hit)
            hit = store.employeeAfter(bound);
        if (!hit)
            return std::nullopt;
        const QString name = hit->name();
        if (startsWithAnyCase(name, prefix))
            return name;
        const auto next = nextCandidate(name, prefix);
        if (!next)
            return std::nullopt;
        bound = *next;
        strictlyAfter = false;
    }
}

}  // namespace salary::host
