#pragma once

#include <QDate>
#include <QString>

#include <chrono>
#include <optional>

namespace salary::host {

// Month-day-year text with "-" or "/", leading zeros optional: "3-5-1998",
// "03/05/98". A two-digit year 00-49 is taken as 2000-2049 and 50-99 as 1950-1999.
// Empty when the text names no calendar day.
std::optional<QDate> DateVal(const QString& text);

// A number as the user types it in the locale in force: group separators and the
// currency symbol are allowed. Empty when the text is no number.
std::optional<double> NumVal(const QString& text);

QString StrVal(double number);

// To n decimal places, halves away from zero.
double round(double value, int places);

std::chrono::year_month_day toYmd(const QDate& d);
QDate fromYmd(const std::chrono::year_month_day& d);

}  // namespace salary::host
