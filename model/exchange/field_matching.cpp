/*
 * Pairs the fields of an imported file with a table's fields by name. One pass over the file's
 * fields gathers the unknown ones, a use count per table field and the resulting positions; a
 * second pass over the counts finds the fields left out. Problems are collected rather than
 * returned at the first, so one message names them together.
 */
#include "field_matching.h"

namespace salary::exchange {
namespace {

// More would only bury the fields that are missing.
constexpr qsizetype kListedUnknownFields = 5;

// The file's own names are never quoted: a file without a header row has its first
// row of values there, personal data among them.
QString unknownFieldsProblem(const QList<qsizetype>& positions, const model::TableDef& table) {
    QStringList numbers;
    for (qsizetype i = 0; i < positions.size() && i < kListedUnknownFields; ++i)
        numbers << QString::number(positions[i] + 1);
    // Seven unknown fields in the first seven places give "1, 2, 3, 4, 5 and 2 more".
    if (positions.size() > kListedUnknownFields)
        numbers << QStringLiteral("%1 more").arg(positions.size() - kListedUnknownFields);
    const QString list = numbers.size() == 1
                             ? numbers.front()
                             : numbers.mid(0, numbers.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + numbers.back();
    return QStringLiteral("the file's field%1 %2 (counted from 1) name%3 no field of %4")
        .arg(positions.size() == 1 ? QString() : QStringLiteral("s"), list,
             positions.size() == 1 ? QStringLiteral("s") : QString(), QLatin1String(table.name));
}

}  // namespace

std::optional<std::vector<int>> matchFields(const QStringList& fileFields, const model::TableDef& table,
                                            QString* error) {
    QStringList problems;
    QList<qsizetype> unknown;
    std::vector<int> positions;
    std::vector<int> seen(table.fields.size(), 0);
    for (qsizetype f = 0; f < fileFields.size(); ++f) {
        const auto i = model::fieldIndex(table, fileFields[f]);
        if (!i) {
            unknown << f;
            continue;
        }
        // The count is compared before it goes up, so the message comes at the second occurrence
        // and a third adds no other.
        if (seen[static_cast<std::size_t>(*i)]++ == 1)
            problems << QStringLiteral("it has the field %1 twice").arg(QLatin1String(table.fields[*i].name));
        positions.push_back(*i);
    }
    if (!unknown.isEmpty())
        problems.prepend(unknownFieldsProblem(unknown, table));
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (seen[i] == 0)
            problems << QStringLiteral("the field %1 is missing").arg(QLatin1String(table.fields[i].name));
    if (!problems.isEmpty()) {
        *error = problems.join(QStringLiteral("; "));
        return std::nullopt;
    }
    // With no problem found, the positions are a permutation of the table's field indices.
    return positions;
}

}  // namespace salary::exchange
