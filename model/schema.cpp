/*
 * Defines the fields of the three tables and the functions that find a field, check a value
 * against it and convert the value to its stored type. A value about to be stored goes through
 * checkNewValue, which calls checkValue first; normalized and normalizedText convert without
 * reporting errors, so bad input has to be refused before them. Lookups share kTables, whose
 * positions must match the numbers of TableId. Every field view points into the arrays here, or
 * into the vectors that appendFieldForTests puts in their place.
 */
#include "schema.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace salary::model {
namespace {

using T = FieldType;

// The 0 fills the size member, which numbers do not use; the limit after it is what checkNewValue
// compares with.
constexpr FieldDef typedAmount(const char* name) { return {name, T::Money, 0, kLargestTypedAmount}; }
constexpr FieldDef computedAmount(const char* name) { return {name, T::Money, 0, kLargestComputedAmount}; }
constexpr FieldDef percentage(const char* name) { return {name, T::Number, 0, kLargestPercentage}; }

// The order here is the column order of a new table and the position that fieldIndex returns.
// Numbers given without a limit, such as WorkYear and WorkYearCalc, keep largest at 0 and so have
// no range check.
constexpr std::array kSalaryFields{
    FieldDef{"NAME", T::Alpha, 24},        FieldDef{"PAY_GRADE", T::Alpha, 2},
    FieldDef{"PAY_STEP", T::Alpha, 2},     FieldDef{"DATE_this_grade", T::Date},
    FieldDef{"DATE_this_step", T::Date},   FieldDef{"DATE_NEXT_step", T::Date},
    FieldDef{"CAREER_LADDER", T::Logical}, FieldDef{"Date_next_grade", T::Date},
    FieldDef{"POSITION", T::Alpha, 45},    percentage("Net_Pay1"),
    percentage("Net_Pay2"),                computedAmount("TotalPay"),
    FieldDef{"Start_Date", T::Date},       computedAmount("TotalNet"),
    FieldDef{"WorkYear", T::Number},       FieldDef{"WorkMonth", T::Number},
    FieldDef{"WorkDay", T::Number},        FieldDef{"Category", T::Alpha, 15},
    FieldDef{"Exempt", T::Alpha, 20},      FieldDef{"WorkYearCalc", T::Bcd},
};

constexpr std::array kSalpersFields{
    FieldDef{"NAME", T::Alpha, 24},     FieldDef{"SSN", T::Alpha, 11},
    FieldDef{"DOB", T::Date},           FieldDef{"SERVICE_COMP_DATE", T::Date},
    FieldDef{"EOD", T::Date},           FieldDef{"DOS", T::Date},
    FieldDef{"REASON", T::Alpha, 30},   FieldDef{"ADDRESS1", T::Alpha, 30},
    FieldDef{"ADDRESS2", T::Alpha, 30}, FieldDef{"CITY", T::Alpha, 15},
    FieldDef{"STATE", T::Alpha, 2},     FieldDef{"ZIP", T::Alpha, 10},
    FieldDef{"PHONE", T::Alpha, 13},
};

constexpr std::array kSalhistFields{
    FieldDef{"NAME", T::Alpha, 24},          FieldDef{"Date_History", T::Date},
    typedAmount("Salary_History"),           typedAmount("PerHr"),
    typedAmount("PerDay"),                   typedAmount("PerWeek"),
    typedAmount("PerPeriod"),                FieldDef{"PD#", T::Alpha, 10},
    typedAmount("Award_Amount"),             FieldDef{"Remarks", T::Alpha, 30},
    computedAmount("Total_Paid"),            FieldDef{"Fund_Code", T::Alpha, 1},
    FieldDef{"Program_Code", T::Alpha, 4},   FieldDef{"Org_Code", T::Alpha, 6},
};

// Not const: a test adds a field to a table through appendFieldForTests.
std::array kTables{
    TableDef{"SALARY", kSalaryFields, false, false},
    TableDef{"SALPERS", kSalpersFields, true, false},
    TableDef{"SALHIST", kSalhistFields, true, true, "Date_History"},
};

}  // namespace

std::span<const TableDef> tables() { return kTables; }

// Keeps the definition's order and copies the fields. A field with since 3 is left out for layout
// 2 and present for layout 3 and later.
std::vector<FieldDef> fieldsAt(const TableDef& t, int layout) {
    std::vector<FieldDef> fields;
    for (const FieldDef& f : t.fields)
        if (f.since <= layout)
            fields.push_back(f);
    return fields;
}

void appendFieldForTests(TableId id, const FieldDef& field) {
    // Static because the table's span does not own its fields: these vectors must live as long as
    // kTables refers to them.
    static std::array<std::vector<FieldDef>, std::size(kTables)> extended;
    auto& fields = extended[static_cast<std::size_t>(id)];
    TableDef& t = kTables[static_cast<std::size_t>(id)];
    // Empty only at the first call for a table, when the built-in fields are copied; later calls
    // add to that copy.
    if (fields.empty())
        fields.assign(t.fields.begin(), t.fields.end());
    fields.push_back(field);
    // Set again at each call, because push_back may move the vector's storage. For the same
    // reason, spans and FieldDef references taken before a call must not be used after it.
    t.fields = fields;
}

// The id is used as an index without a bounds check, so it must be one of the enumerators.
const TableDef& table(TableId id) { return kTables[static_cast<std::size_t>(id)]; }

// The position found is cast straight to TableId, which is why kTables and the enum must keep the
// same order.
std::optional<TableId> tableByName(const QString& name) {
    for (std::size_t i = 0; i < kTables.size(); ++i)
        if (name.compare(QLatin1String(kTables[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<TableId>(i);
    return std::nullopt;
}

std::optional<int> fieldIndex(const TableDef& t, const QString& fieldName) {
    for (std::size_t i = 0; i < t.fields.size(); ++i)
        if (fieldName.compare(QLatin1String(t.fields[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return std::nullopt;
}

// An unknown name is treated as a programming error and throws; use fieldIndex where the name may
// be absent. The reference points into the table's own storage.
const FieldDef& field(const TableDef& t, const QString& fieldName) {
    const auto i = fieldIndex(t, fieldName);
    if (!i)
        throw std::logic_error("no field " + fieldName.toStdString() + " in " + t.name);
    return t.fields[static_cast<std::size_t>(*i)];
}

char paradoxTypeLetter(FieldType type) {
    switch (type) {
    case T::Alpha: return 'A';
    case T::Date: return 'D';
    case T::Logical: return 'L';
    case T::Number: return 'N';
    case T::Money: return '$';
    case T::Bcd: return '#';
    }
    return '?';
}

QString typeDescription(const FieldDef& f) {
    switch (f.type) {
    case T::Alpha: return QStringLiteral("text of at most %1 characters").arg(f.size);
    case T::Date: return QStringLiteral("a date (month-day-year)");
    case T::Logical: return QStringLiteral("true or false");
    case T::Number: return QStringLiteral("a number");
    case T::Money: return QStringLiteral("an amount of money");
    case T::Bcd: return QStringLiteral("a number with two decimal places");
    }
    return {};
}

std::optional<QString> checkValue(const FieldDef& f, const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    // Shared by the types whose only message is what the field expects.
    const auto refuse = [&] {
        return QStringLiteral("%1 expects %2.").arg(QLatin1String(f.name), typeDescription(f));
    };
    switch (f.type) {
    case T::Alpha: {
        // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji,
        // counts as two towards the limit.
        const QString text = value.toString();
        if (text.size() > f.size)
            return QStringLiteral("%1 holds at most %2 characters; the value has %3.")
                .arg(QLatin1String(f.name))
                .arg(f.size)
                .arg(text.size());
        // A NUL ends the text for the Paradox tables and PostgreSQL, and a line break
        // or escape has no place in a one-line field.
        for (const QChar c : text)
            if (c.category() == QChar::Other_Control && c != u'\t')
                return QStringLiteral("%1 holds a control character (code %2), which text does not take.")
                    .arg(QLatin1String(f.name))
                    .arg(c.unicode());
        return std::nullopt;
    }
    case T::Date: {
        // A QDate is taken as it is; anything else has to read as ISO text. QDate also accepts
        // negative years, hence the lower bound on the year below.
        const QDate d = value.typeId() == QMetaType::QDate ? value.toDate()
                                                            : QDate::fromString(value.toString(), Qt::ISODate);
        // Years past 9999 have no YYYY-MM-DD form to store.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            return refuse();
        return std::nullopt;
    }
    case T::Logical:
        if (value.typeId() != QMetaType::Bool && !value.canConvert<int>())
            return refuse();
        return std::nullopt;
    case T::Number:
    case T::Money:
    case T::Bcd: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return refuse();
        return std::nullopt;
    }
    }
    return refuse();
}

QString outOfRange(const QString& name, FieldType type, double largest) {
    // Only money shows cents: a percentage's limits read -100 to 100, with no decimals.
    const int decimals = type == T::Money ? 2 : 0;
    return QStringLiteral("%1 takes %2 from %L3 to %L4.")
        .arg(name, type == T::Money ? QStringLiteral("amounts") : QStringLiteral("values"))
        .arg(-largest, 0, 'f', decimals)
        .arg(largest, 0, 'f', decimals);
}

std::optional<QString> checkNewValue(const FieldDef& f, const QVariant& value) {
    if (auto why = checkValue(f, value))
        return why;
    if (value.isNull() || f.largest == 0)
        return std::nullopt;
    // The limit itself is allowed, on both sides of zero: for Net_Pay1, 100 and -100 pass and
    // 100.01 is refused.
    if (std::fabs(value.toDouble()) > f.largest)
        return outOfRange(QLatin1String(f.name), f.type, f.largest);
    return std::nullopt;
}

namespace {

// yyyy-MM-dd read digit by digit: the engines' text form of every stored date, read a
// million times by a batch. Any other text as QDate::fromString reads it.
// nullopt for text of another shape.
template <typename Text, typename Code>
std::optional<QDate> isoDate(const Text& text, Code code) {
    // Reads the half-open range from..to as a decimal number, or gives -1 at the first character
    // that is no digit. For "2024-03-15", the ranges 0-4, 5-7 and 8-10 give 2024, 3 and 15.
    const auto digits = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from; i < to; ++i) {
            const int digit = code(i) - '0';
            if (digit < 0 || digit > 9)
                return -1;
            n = n * 10 + digit;
        }
        return n;
    };
    // Only length and hyphens decide the shape; nullopt tells the caller to try a general parser.
    if (text.size() != 10 || code(4) != '-' || code(7) != '-')
        return std::nullopt;
    const int year = digits(0, 4), month = digits(5, 7), day = digits(8, 10);
    // Text of the right shape with a non-digit in it, or with an impossible day such as
    // 2023-02-30, gives an invalid QDate rather than nullopt, so no second parser is tried.
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

QDate isoDate(const QString& text) {
    const auto date = isoDate(text, [&text](std::size_t i) { return static_cast<int>(text[static_cast<qsizetype>(i)].unicode()); });
    return date ? *date : QDate::fromString(text, Qt::ISODate);
}

QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Unreadable input is not reported here: a number becomes 0 and a date an invalid QDate, which is
// why checkValue belongs before it for values from outside.
QVariant normalized(const FieldDef& f, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (f.type) {
    case T::Alpha: return value.toString();
    case T::Date:
        return value.typeId() == QMetaType::QDate ? value.toDate() : isoDate(value.toString());
    case T::Logical: return value.toBool();
    case T::Number:
    case T::Money: return value.toDouble();
    // Scaling by 100 puts the cents before the point for rounding: 0.125 becomes 12.5, then 13,
    // then 0.13, and -0.125 becomes -0.13.
    case T::Bcd: return std::round(value.toDouble() * 100.0) / 100.0;  // std::round: halves away from zero
    }
    return value;
}

// Dates and numbers in the usual form are read straight from the bytes, without building a
// QString; whatever those paths do not accept goes through normalized. A string_view cannot say
// NULL, so the caller has to tell blank values apart beforehand.
QVariant normalizedText(const FieldDef& f, std::string_view text) {
    switch (f.type) {
    case T::Date:
        if (const auto date = isoDate(text, [text](std::size_t i) { return static_cast<int>(text[i]); }))
            return *date;
        break;
    case T::Number:
    case T::Money:
    case T::Bcd: {
        double v = 0;
        const char* end = text.data() + text.size();
        // The whole text must be consumed, so "12.5x" is not taken as 12.5. A leading plus, which
        // from_chars does not accept, also falls through to the Qt conversion. Going through
        // normalized keeps the two-decimal rounding for Bcd.
        if (const auto read = std::from_chars(text.data(), end, v); read.ec == std::errc() && read.ptr == end)
            return normalized(f, v);
        break;
    }
    case T::Alpha:
    case T::Logical: break;
    }
    return normalized(f, utf8(text));
}

}  // namespace salary::model
