#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

namespace salary::model {

// The years a typed date may name.
inline constexpr int kFirstTypedYear = 1900;
inline constexpr int kLastTypedYear = 2099;

// The century a two-digit year is taken in: the one that puts the day nearest to
// today, or, for days that cannot lie ahead (a date of birth), the latest one that
// puts it on or before today.
enum class TwoDigitYear { NearestToday, Past };

// Month-day-year text with "-" or "/", leading zeros optional: "3-5-1998",
// "03/05/98". Four digits are the year as typed, two find their century by the rule.
// Empty when the text names no calendar day from kFirstTypedYear to kLastTypedYear.
std::optional<QDate> DateVal(const QString& text, const QDate& today = QDate::currentDate(),
                             TwoDigitYear rule = TwoDigitYear::NearestToday);

std::chrono::year_month_day toYmd(const QDate& d);
QDate fromYmd(const std::chrono::year_month_day& d);

// A date field's value as a calendar day; empty when blank.
std::optional<std::chrono::year_month_day> dayOf(const QVariant& value);
// A number or money field's value; empty when blank.
std::optional<double> numberOf(const QVariant& value);

}  // namespace salary::model
