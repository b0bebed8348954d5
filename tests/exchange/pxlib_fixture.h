#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace salary::testing {

// A field of a table file written with pxlib directly, independent of the program's
// own writer. type is a pxlib type code (pxfAlpha, ...).
struct PxField {
    const char* name;
    int type;
    int length;        // bytes in the record (17 for BCD)
    int decimals = 0;  // BCD only
};

// Writes a table file with pxlib. Values by type: QByteArray of code page 437 bytes
// for text, int days from January 1 of year 1 for dates, bool, double for numbers and
// money, QByteArray "12.34" for BCD, int for short integers; null for blank.
void writePxlibTable(const QString& path, const std::vector<PxField>& fields,
                     const std::vector<std::vector<QVariant>>& rows, int codePage = 437);

// What pxlib itself reads back from a file: the field names and types, and each row's
// values as text ("" for blank), decoded by pxlib without any encoding conversion.
struct PxlibView {
    std::vector<PxField> fields;
    QStringList names;
    std::vector<QStringList> rows;
};
PxlibView readWithPxlib(const QString& path);

}  // namespace salary::testing
