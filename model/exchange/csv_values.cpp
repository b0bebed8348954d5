/*
 * Converts single values between the table's field types and the text of a CSV cell. csvText()
 * writes and csvCell() reads, both choosing by the field's type, so a change to the form of one
 * needs the same change in the other. A cell that does not fit its field comes back with a message
 * and the text as given in place of a value.
 */
#include "csv_values.h"

#include <QDate>
#include <QLocale>

namespace salary::exchange {
namespace {

constexpr auto kDateFormat = u"yyyy-MM-dd";
constexpr qsizetype kDateLength = 10;

// A spreadsheet takes a cell that starts with one of these as a formula, and runs
// it; a leading apostrophe makes it text, and is not shown.
constexpr QChar kTextMark = u'\'';
bool startsAsFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    // The mark itself is in the list so that dropping one on reading loses nothing: 'x goes out as
    // ''x and comes back as 'x.
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == kTextMark;
}

}  // namespace

QString csvSafeText(const QString& text) { return startsAsFormula(text) ? kTextMark + text : text; }

QString csvText(const model::FieldDef& field, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (field.type) {
    case model::FieldType::Alpha: return csvSafeText(value.toString());
    case model::FieldType::Date: return value.toDate().toString(kDateFormat);
    case model::FieldType::Logical: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Numbers get no mark, so -5 goes out as -5; with one, csvCell() would refuse it as no number.
    case model::FieldType::Number:
    case model::FieldType::Money: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case model::FieldType::Bcd: return QString::number(value.toDouble(), 'f', model::kBcdDecimals);
    }
    return {};
}

namespace {

// YYYY-MM-DD and nothing else; an invalid date otherwise. By hand: Qt's parser of
// date formats takes most of an import's time.
QDate isoDate(const QString& text) {
    // The length is checked first, which keeps the indexes below in range: 2024-1-05 has nine
    // characters and goes no further.
    if (text.size() != kDateLength || text[4] != u'-' || text[7] != u'-')
        return {};
    const auto number = [&](qsizetype from, qsizetype length) {
        int n = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            // Only ASCII digits pass. Digits cannot add up to a negative number, so -1 is free to
            // mark a failure.
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    // QDate checks the calendar: 2024-02-30 passes the digit test but gives an invalid date, which
    // csvCell() reports as a problem.
    return QDate(year, month, day);
}

}  // namespace

Cell csvCell(const model::FieldDef& field, const QString& text) {
    if (text.isEmpty())
        return {};
    switch (field.type) {
    case model::FieldType::Alpha: return {text.startsWith(kTextMark) ? text.mid(1) : text, {}, {}};
    case model::FieldType::Date: {
        const QDate date = isoDate(text);
        if (!date.isValid())
            return {{}, QStringLiteral("the value is no date of the form YYYY-MM-DD"), text};
        return {date, {}, {}};
    }
    case model::FieldType::Logical:
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return {true, {}, {}};
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return {false, {}, {}};
        return {{}, QStringLiteral("the value is neither true nor false"), text};
    case model::FieldType::Number:
    case model::FieldType::Money:
    case model::FieldType::Bcd: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return {{}, QStringLiteral("the value is no number (write it like 1234.56)"), text};
        return {d, {}, {}};
    }
    }
    return {};
}

}  // namespace salary::exchange
