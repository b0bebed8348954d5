#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

namespace salary::host {

// The seven named display formats of the forms.
enum class DisplayFormat { None, WindowsNumber, MmDdYy, WindowsCurrency, WindowsShort, TrueFalse, General, Integer };

std::optional<DisplayFormat> displayFormatNamed(const QString& name);  // "Windows $", "mm/dd/yy", ...

// A value as a field shows it; blank shows as empty text.
QString formatValue(DisplayFormat format, const QVariant& value, const QLocale& locale = QLocale());

// An input picture: '#' takes one digit, any other character stands as typed.
// Gives the line-edit input mask for it.
QString inputMaskForPicture(const QString& picture);

}  // namespace salary::host
