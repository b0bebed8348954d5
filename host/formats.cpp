/*
 * Turns field values into text for display and for editing, and input pictures into line-edit
 * masks. A format name is first resolved to a DisplayFormat, which formatValue then applies;
 * focusedText treats dates itself and hands everything else to formatValue. The functions keep no
 * state between calls, and null values come out as empty text.
 */
#include "formats.h"

#include "values.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace salary::host {
namespace {

// "General" and "Integer" show plain figures; the system's number style, with its
// digit grouping, is "Windows #" and "Windows $".
QLocale ungrouped(QLocale locale) {
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

}  // namespace

std::optional<DisplayFormat> displayFormatNamed(const QString& name) {
    static const std::pair<const char*, DisplayFormat> names[] = {
        {"Windows #", DisplayFormat::WindowsNumber}, {"mm/dd/yy", DisplayFormat::MmDdYy},
        {"Windows $", DisplayFormat::WindowsCurrency}, {"Windows Short", DisplayFormat::WindowsShort},
        {"True/False", DisplayFormat::TrueFalse},     {"General", DisplayFormat::General},
        {"Integer", DisplayFormat::Integer},
    };
    // The match ignores case but is otherwise exact; an unlisted name gives nullopt, not
    // DisplayFormat::None.
    for (const auto& [n, f] : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString formatValue(DisplayFormat format, const QVariant& value, const QLocale& locale) {
    if (value.isNull())
        return {};
    // A date may arrive as a QDate or as ISO text such as 1998-03-16. Text that does not parse
    // gives an invalid QDate, which shows as empty.
    const auto asDate = [&] {
        return value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString(), Qt::ISODate);
    };
    switch (format) {
    // Two places, rounded on the decimal: the binary value of 71.445 lies below it.
    case DisplayFormat::WindowsNumber: return locale.toString(round(value.toDouble(), 2), 'f', 2);
    case DisplayFormat::WindowsCurrency: return locale.toCurrencyString(round(value.toDouble(), 2));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    case DisplayFormat::General: return ungrouped(locale).toString(value.toDouble(), 'g', 15);
    case DisplayFormat::Integer:
        // llround takes halves away from zero: 2.5 shows as 3 and -2.5 as -3.
        return ungrouped(locale).toString(static_cast<qlonglong>(std::llround(value.toDouble())));
    case DisplayFormat::MmDdYy: return asDate().toString(QStringLiteral("MM/dd/yy"));
    case DisplayFormat::WindowsShort: return locale.toString(asDate(), QLocale::ShortFormat);
    case DisplayFormat::TrueFalse: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case DisplayFormat::None: break;
    }
    // Without a named format the value's own type decides. A double keeps the locale's grouping
    // here, so in en_US 1234.5 shows as 1,234.5, where General gives 1234.5.
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("MM/dd/yy"));
    case QMetaType::Double: return locale.toString(value.toDouble(), 'g', 15);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

QString focusedText(DisplayFormat format, const QVariant& value, const QString& picture, const QLocale& locale) {
    const bool isDate = value.typeId() == QMetaType::QDate || format == DisplayFormat::MmDdYy ||
                        format == DisplayFormat::WindowsShort;
    if (value.isNull() || !isDate)
        return formatValue(format, value, locale);
    const QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString(), Qt::ISODate);
    // The first character other than '#' separates all the parts: "##-##-##" gives MM-dd-yyyy. A
    // picture without one, or an empty picture, falls back to "/".
    const qsizetype separator = picture.indexOf(QRegularExpression(QStringLiteral("[^#]")));
    const QString s = separator >= 0 ? QString(picture[separator]) : QStringLiteral("/");
    return d.toString(QStringLiteral("MM%1dd%1yyyy").arg(s));
}

QString inputMaskForPicture(const QString& picture) {
    QString mask;
    // '9' demands a digit. The backslash makes the next character literal, since some letters and
    // signs have a meaning of their own in a mask. "##/##" becomes "99\/99;_", where "_" stands
    // for blanks.
    for (const QChar c : picture)
        mask += c == '#' ? QStringLiteral("9") : QString(QLatin1Char('\\')) + c;
    return mask + QStringLiteral(";_");
}

QString fullYearInputMask(const QString& picture) {
    QString mask = inputMaskForPicture(picture);
    // The last ';' is the one before the blank character, even if the picture holds a ';' itself.
    // "##/##/##" thus ends in "9900;_".
    return mask.insert(mask.lastIndexOf(';'), QStringLiteral("00"));  // '0': a digit that may be left out
}

}  // namespace salary::host
