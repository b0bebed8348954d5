#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace salary::model {

// The field types of the three tables; the letter is the Paradox type code.
enum class FieldType { Alpha, Date, Logical, Number, Money, Bcd };

// The layout every store starts from; each upgrade step raises it by one.
inline constexpr int kBaseSchemaVersion = 2;

struct FieldDef {
    const char* name;
    FieldType type;
    int size = 0;         // characters, for Alpha only
    double largest = 0;  // numbers: the largest magnitude a new value may have; 0 for any
    int since = kBaseSchemaVersion;  // the layout that added the field
};

// A field added after the base layout, by the step that makes that layout.
constexpr FieldDef addedIn(int layout, FieldDef field) {
    field.since = layout;
    return field;
}

// The ranges of new values. Typed amounts (salary, rates, awards) stay far below any
// sum the pay totals can reach from them, and the computed amounts stay where the
// 8-byte floating point of a money field still tells every cent from the next: below
// 2^45 dollars its step is 1/128 of a dollar; from 2^46 on it is 1/64, and two cents
// would be stored as one value.
inline constexpr double kLargestTypedAmount = 999'999'999.99;
inline constexpr double kLargestComputedAmount = 35'000'000'000'000.00;
inline constexpr double kLargestPercentage = 100;

struct TableDef {
    const char* name;  // store table name; the Paradox file is name + ".DB"
    std::span<const FieldDef> fields;
    bool linkedToMaster;  // detail table: its NAME equals the master's NAME
    bool manyPerEmployee; // SALHIST: any number of rows per employee
    // A table of many rows per employee keeps them in the order of this field,
    // ascending, blank last, then in the order entered; null for the others.
    const char* orderField = nullptr;
};

enum class TableId { Salary = 0, Salpers = 1, Salhist = 2 };

std::span<const TableDef> tables();
const TableDef& table(TableId id);
std::optional<TableId> tableByName(const QString& name);  // any letter case

// The fields the table had in the layout of that version, in order. Every step writes
// its SQL from the layout it makes, never from today's list, so that what a step does
// stays as it was written.
std::vector<FieldDef> fieldsAt(const TableDef& table, int layout);

// For tests only: adds a field at the end of its table, as a developer does by hand
// (see upgrade_steps.h). Call before any store opens; there is no taking it back.
void appendFieldForTests(TableId table, const FieldDef& field);

// Position of a field in its table, found without regard to letter case.
std::optional<int> fieldIndex(const TableDef& table, const QString& fieldName);
const FieldDef& field(const TableDef& table, const QString& fieldName);  // must exist

char paradoxTypeLetter(FieldType type);
QString typeDescription(const FieldDef& field);  // "text of at most 24 characters", "a date", ...

// Checks a value against its field: nullopt when it fits, else a message naming the
// field and what it expects. A null QVariant is blank and always fits. Text takes
// no control character but the tab.
std::optional<QString> checkValue(const FieldDef& field, const QVariant& value);

// checkValue, and for a number whether it lies within the field's range. For values
// that enter the store; a row read from it is not checked against the ranges, so
// that one holding a value from before them can still be corrected or deleted.
std::optional<QString> checkNewValue(const FieldDef& field, const QVariant& value);

// The message for a number outside -largest..largest: "PerDay takes amounts from
// -999,999,999.99 to 999,999,999.99." in en_US.
QString outOfRange(const QString& name, FieldType type, double largest);

// Brings a value to the field's own representation: QString, QDate, bool or double
// (BCD rounded half away from zero to two decimals). Blank stays a null QVariant.
QVariant normalized(const FieldDef& field, const QVariant& value);
// The same of a value given as an engine's text of it (UTF-8).
QVariant normalizedText(const FieldDef& field, std::string_view text);

inline constexpr int kBcdDecimals = 2;

}  // namespace salary::model
