#pragma once

#include "model/schema.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace salary::exchange {

// Values of a CSV file that a spreadsheet has probably changed on their way through
// it, counted per text field: digits that lost their leading zeros (a code, grade,
// ZIP or SSN shorter than the field's usual length, with no zero in front), and
// numbers turned to exponent form ("1E+05"). The values are stored as given; only
// counts are told, since some of them are personal.
class SpreadsheetChanges {
public:
    explicit SpreadsheetChanges(const model::TableDef& table);
    void see(int field, const QString& text);
    // One line for each field with such values, naming the file and the field.
    QStringList warnings(const QString& fileName) const;

private:
    struct Column {
        std::map<qsizetype, qint64> digitsByLength;  // digit-only values without a leading zero
        std::map<qsizetype, qint64> lengths;         // every digit-only value
        qint64 exponent = 0;
    };
    qint64 lostZeros(const Column& c) const;

    const model::TableDef& table_;
    std::vector<Column> columns_;
};

}  // namespace salary::exchange
