#pragma once

#include "model/date_values.h"

#include <QDate>
#include <QString>

#include <optional>

namespace salary::host {

using model::fromYmd;
using model::toYmd;
using model::TwoDigitYear;

// A typed date as of the host's today (see model::DateVal).
std::optional<QDate> DateVal(const QString& text, TwoDigitYear rule = TwoDigitYear::NearestToday);

// A number as the user types it in the locale in force: its decimal separator, its
// group separator only between groups of three digits, and its currency symbol.
// Empty when the text is no number by those rules.
std::optional<double> NumVal(const QString& text);

// A number as NumVal takes it in the locale, for messages: "1,234.56" in en_US.
QString typedNumberExample(const QLocale& locale = QLocale());

QString StrVal(double number);

// To n decimal places, halves away from zero, on the decimal the double stands for:
// 71.445 gives 71.45.
double round(double value, int places);

}  // namespace salary::host
