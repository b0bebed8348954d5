#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

namespace salary::host {

// The seven named display formats of the forms.
enum class DisplayFormat { None, WindowsNumber, MmDdYy, WindowsCurrency, WindowsShort, TrueFalse, General, Integer };

std::optional<DisplayFormat> displayFormatNamed(const QString& name);  // "Windows $", "mm/dd/yy", ...

// A value as a field shows it, in the locale's styles: "Windows $" its currency
// ($13,200.00 in en_US), "Windows #" its grouped number with two decimals, "General"
// and "Integer" plain figures, "Windows Short" its short date, "mm/dd/yy" always
// month/day/two-digit year. Blank shows as empty text.
QString formatValue(DisplayFormat format, const QVariant& value, const QLocale& locale = QLocale());

// A value as the field that has the focus shows it for editing: a date with its
// four-digit year (03/16/1998, or 03-16-1998 under the picture "##-##-##"), so that a
// date left as it is reads back as the same day; any other value as formatValue.
QString focusedText(DisplayFormat format, const QVariant& value, const QString& picture = {},
                    const QLocale& locale = QLocale());

// An input picture: '#' takes one digit, any other character stands as typed.
// Gives the line-edit input mask for it.
QString inputMaskForPicture(const QString& picture);

// The input mask of a date picture in the field that has the focus: its year takes
// two digits or four.
QString fullYearInputMask(const QString& picture);

}  // namespace salary::host
