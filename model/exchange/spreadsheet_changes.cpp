#include "spreadsheet_changes.h"

#include <QRegularExpression>

namespace salary::exchange {
namespace {

bool digitsOnly(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool exponentForm(const QString& text) {
    // Most cells have no E at all: the expression is spared them, a million cells a file.
    if (!text.contains(u'e', Qt::CaseInsensitive))
        return false;
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?[eE][+-]?[0-9]+$"));
    return number.match(text).hasMatch();
}

// A length the field usually has: the longest that at least a quarter of its
// digit-only values have. Codes that lost a zero in most rows still leave the rows
// that had none to lose.
qsizetype usualLength(const std::map<qsizetype, qint64>& lengths) {
    qint64 all = 0;
    for (const auto& [length, count] : lengths)
        all += count;
    for (auto it = lengths.rbegin(); it != lengths.rend(); ++it)
        if (it->second * 4 >= all)
            return it->first;
    return 0;
}

}  // namespace

SpreadsheetChanges::SpreadsheetChanges(const model::TableDef& table)
    : table_(table), columns_(table.fields.size()) {}

void SpreadsheetChanges::see(int field, const QString& text) {
    if (table_.fields[static_cast<std::size_t>(field)].type != model::FieldType::Alpha)
        return;
    Column& c = columns_[static_cast<std::size_t>(field)];
    if (digitsOnly(text)) {
        ++c.lengths[text.size()];
        if (text.front() != u'0')
            ++c.digitsByLength[text.size()];
    } else if (exponentForm(text)) {
        ++c.exponent;
    }
}

qint64 SpreadsheetChanges::lostZeros(const Column& c) const {
    const qsizetype usual = usualLength(c.lengths);
    qint64 shorter = 0;
    for (const auto& [length, count] : c.digitsByLength)
        if (length < usual)
            shorter += count;
    return shorter;
}

QStringList SpreadsheetChanges::warnings(const QString& fileName) const {
    QStringList lines;
    const auto values = [](qint64 n) { return n == 1 ? QStringLiteral("1 value") : QStringLiteral("%1 values").arg(n); };
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const QString field = QLatin1String(table_.fields[i].name);
        if (const qint64 n = lostZeros(columns_[i]))
            lines << QStringLiteral("%1, field %2: %3 shorter than the field's others, as if a spreadsheet had "
                                    "dropped leading zeros; stored as given.")
                         .arg(fileName, field, values(n));
        if (const qint64 n = columns_[i].exponent)
            lines << QStringLiteral("%1, field %2: %3 in exponent form, as a spreadsheet writes a long number; "
                                    "stored as given.")
                         .arg(fileName, field, values(n));
    }
    return lines;
}

}  // namespace salary::exchange
