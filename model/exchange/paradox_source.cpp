/*
 * Ties the fields of a Paradox table file to those of a schema table and rearranges the file's
 * rows to suit. matchParadoxFields yields an index list, one entry for each file field, or an
 * error text; paradoxRow then places a row's cells by that list. The list has to come from the
 * fields of the same file, since paradoxRow relies on it without comparing names or types again.
 */
#include "paradox_source.h"

#include "field_matching.h"
#include "paradox_layout.h"
#include "paradox_types.h"

#include <QDate>

namespace salary::exchange {
namespace {

namespace L = paradox::layout;
using model::FieldType;

constexpr int kAsciiDriverCodePage = 437;

// Text of any length fits (each value is checked against the size), and BCD with no
// more decimals than the table keeps; every other type must be the table's own.
bool fits(const paradox::Field& f, const model::FieldDef& def) {
    if (f.typeCode != paradoxTypeCode(def.type))
        return false;
    return def.type != FieldType::Bcd || f.decimals <= model::kBcdDecimals;
}

// Bool and double go into the QVariant unchanged, by the last branch. A date is moved to Julian
// days by adding the Julian day of Paradox day 0, so day 1 becomes January 1 of year 1. A BadValue
// leaves the value empty and carries its reason as text, so one bad cell does not stop the row.
Cell toCell(const paradox::Cell& cell) {
    return std::visit(
        [](const auto& v) -> Cell {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, paradox::Blank>)
                return {};
            else if constexpr (std::is_same_v<V, std::string>)
                return {QString::fromStdString(v), {}, {}};
            else if constexpr (std::is_same_v<V, paradox::Date>)
                return {QDate::fromJulianDay(v.day + L::kJulianDayOfDayZero), {}, {}};
            else if constexpr (std::is_same_v<V, paradox::BadValue>)
                return {{}, QStringLiteral("the value %1").arg(QString::fromStdString(v.reason)), {}};
            else
                return {QVariant(v), {}, {}};
        },
        cell);
}

}  // namespace

std::optional<std::vector<int>> matchParadoxFields(model::TableId id, int codePage,
                                                  const std::vector<paradox::Field>& fields, QString* error) {
    // 0 means the file names no code page and is let through; 850, for one, is refused before the
    // fields are looked at.
    if (codePage != 0 && codePage != kAsciiDriverCodePage) {
        *error = QStringLiteral("its text is in code page %1; the tables are kept in code page 437 "
                                "(the \"ascii\" language driver)")
                     .arg(codePage);
        return std::nullopt;
    }
    const model::TableDef& def = model::table(id);
    QStringList names;
    for (const auto& f : fields)
        names << QString::fromStdString(f.name);
    auto positions = matchFields(names, def, error);
    if (!positions)
        return std::nullopt;
    // Misfits are gathered over the whole field list, so one message names them all.
    QStringList misfits;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // i counts in file order, the position in table order: with positions {2, 0, 1} the file's
        // first field is held against the table's third.
        const model::FieldDef& fd = def.fields[(*positions)[i]];
        const paradox::Field& ff = fields[i];
        if (!fits(ff, fd))
            misfits << QStringLiteral("the field %1 is of type %2, where %3 holds %4 (%5)")
                           .arg(QLatin1String(fd.name), paradoxTypeName(ff.typeCode, ff.length, ff.decimals),
                                QLatin1String(def.name), model::typeDescription(fd),
                                paradoxTypeName(paradoxTypeCode(fd.type), fd.size, model::kBcdDecimals));
    }
    if (!misfits.isEmpty()) {
        *error = misfits.join(QStringLiteral("; "));
        return std::nullopt;
    }
    return positions;
}

SourceRow paradoxRow(const std::vector<int>& positions, const std::vector<paradox::Cell>& fileRow) {
    SourceRow row;
    // Sized before the loop because cells arrive out of order: with positions {2, 0, 1} the file
    // row a, b, c becomes b, c, a. fileRow may not be longer than positions; cells no file value
    // reaches stay default.
    row.cells.resize(positions.size());
    for (std::size_t i = 0; i < fileRow.size(); ++i)
        row.cells[static_cast<std::size_t>(positions[i])] = toCell(fileRow[i]);
    return row;
}

}  // namespace salary::exchange
