#include "field_matching.h"

#include "message_values.h"

namespace salary::exchange {

std::optional<std::vector<int>> matchFields(const QStringList& fileFields, const model::TableDef& table,
                                            QString* error) {
    QStringList problems;
    std::vector<int> positions;
    std::vector<int> seen(table.fields.size(), 0);
    for (const QString& name : fileFields) {
        const auto i = model::fieldIndex(table, name);
        if (!i) {
            problems << QStringLiteral("it has a field \"%1\" that %2 does not have")
                            .arg(printable(name), QLatin1String(table.name));
            continue;
        }
        if (seen[static_cast<std::size_t>(*i)]++ == 1)
            problems << QStringLiteral("it has the field %1 twice").arg(QLatin1String(table.fields[*i].name));
        positions.push_back(*i);
    }
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (seen[i] == 0)
            problems << QStringLiteral("the field %1 is missing").arg(QLatin1String(table.fields[i].name));
    if (!problems.isEmpty()) {
        *error = problems.join(QStringLiteral("; "));
        return std::nullopt;
    }
    return positions;
}

}  // namespace salary::exchange
