#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

namespace salary::model {

// Month-day-year text with "-" or "/", leading zeros optional: "3-5-1998",
// "03/05/98". A two-digit year 00-49 is taken as 2000-2049 and 50-99 as 1950-1999.
// Empty when the text names no calendar day.
std::optional<QDate> DateVal(const QString& text);

std::chrono::year_month_day toYmd(const QDate& d);
QDate fromYmd(const std::chrono::year_month_day& d);

// A date field's value as a calendar day; empty when blank.
std::optional<std::chrono::year_month_day> dayOf(const QVariant& value);
// A number or money field's value; empty when blank.
std::optional<double> numberOf(const QVariant& value);

}  // namespace salary::model
