/*
 * Maps the schema's field types to the type codes and record lengths of a Paradox file, and type
 * codes to short display names. Codes and lengths start from the schema's type, while names start
 * from the file's code and so also cover types the schema lacks, which lets a mismatch message
 * name them.
 */
#include "paradox_types.h"

#include "paradox_layout.h"

namespace salary::exchange {

namespace L = paradox::layout;
using model::FieldType;

std::uint8_t paradoxTypeCode(FieldType type) {
    switch (type) {
    case FieldType::Alpha: return L::kAlpha;
    case FieldType::Date: return L::kDate;
    case FieldType::Logical: return L::kLogical;
    case FieldType::Number: return L::kNumber;
    case FieldType::Money: return L::kMoney;
    case FieldType::Bcd: return L::kBcd;
    }
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // when a new enumerator is left out.
    return 0;
}

// The writer adds these up for the record size and steps from field to field by them, so they must
// match the bytes it puts: A24, a date and a number take 24 + 4 + 8 = 36.
int paradoxLength(const model::FieldDef& field) {
    switch (field.type) {
    case FieldType::Alpha: return field.size;
    case FieldType::Date: return 4;
    case FieldType::Logical: return 1;
    case FieldType::Number:
    case FieldType::Money: return 8;
    case FieldType::Bcd: return L::kBcdLength;
    }
    return 0;
}

// length matters only for alpha and bytes fields, decimals only for BCD; an unknown code gives "?"
// rather than an error.
QString paradoxTypeName(std::uint8_t typeCode, int length, int decimals) {
    switch (typeCode) {
    case L::kAlpha: return QStringLiteral("A%1").arg(length);
    case L::kDate: return QStringLiteral("D");
    case L::kShort: return QStringLiteral("S");
    case L::kLong: return QStringLiteral("I");
    case L::kMoney: return QStringLiteral("$");
    case L::kNumber: return QStringLiteral("N");
    case L::kLogical: return QStringLiteral("L");
    case L::kMemo: return QStringLiteral("M");
    case L::kBlob: return QStringLiteral("B");
    case L::kFormattedMemo: return QStringLiteral("F");
    case L::kOle: return QStringLiteral("O");
    case L::kGraphic: return QStringLiteral("G");
    case L::kTime: return QStringLiteral("T");
    case L::kTimestamp: return QStringLiteral("@");
    case L::kAutoIncrement: return QStringLiteral("+");
    case L::kBcd: return QStringLiteral("#%1").arg(decimals);
    case L::kBytes: return QStringLiteral("Y%1").arg(length);
    default: return QStringLiteral("?");
    }
}

}  // namespace salary::exchange
