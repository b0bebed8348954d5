/*
 * Reads typed month-day-year text into a QDate and converts between QDate, std::chrono days and
 * field values. DateVal() splits the text with a pattern, sends two-digit years through
 * inCentury(), and applies typeable() to the result either way, so both paths share one range
 * check. The converters apply no such range.
 */
#include "date_values.h"

#include <QRegularExpression>

#include <cstdlib>

namespace salary::model {

namespace {

bool typeable(const QDate& d) { return d.isValid() && d.year() >= kFirstTypedYear && d.year() <= kLastTypedYear; }

// The day of a two-digit year in the century the rule gives it; invalid when no
// century of the typeable years has that day.
QDate inCentury(int yy, int month, int day, const QDate& today, TwoDigitYear rule) {
    QDate chosen;
    // With today in 2024, year 60 is tried as 1960 and 2060: NearestToday takes 2060, 36 years
    // ahead against 64 back, and Past takes 1960.
    for (int century = kFirstTypedYear; century <= kLastTypedYear; century += 100) {
        const QDate d(century + yy, month, day);
        if (!typeable(d))
            continue;
        // Ascending centuries: for Past the last one not after today stays, else the first.
        const bool better = !chosen.isValid() ||
                            (rule == TwoDigitYear::Past ? d <= today
                                                        : std::abs(today.daysTo(d)) < std::abs(today.daysTo(chosen)));
        if (better)
            chosen = d;
    }
    return chosen;
}

}  // namespace

std::optional<QDate> DateVal(const QString& text, const QDate& today, TwoDigitYear rule) {
    // The \2 demands the first separator again, so 3-5/98 does not match.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,2})([-/])(\d{1,2})\2(\d{2}|\d{4})\s*$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int month = m.captured(1).toInt();
    const int day = m.captured(3).toInt();
    const int year = m.captured(4).toInt();
    // The length of the text decides, not the number: 0098 is the year 98 as typed, which
    // typeable() then refuses.
    const QDate d = m.captured(4).size() == 2 ? inCentury(year, month, day, today, rule) : QDate(year, month, day);
    if (!typeable(d))
        return std::nullopt;
    return d;
}

std::chrono::year_month_day toYmd(const QDate& d) {
    return std::chrono::year_month_day{std::chrono::year{d.year()},
                                       std::chrono::month{static_cast<unsigned>(d.month())},
                                       std::chrono::day{static_cast<unsigned>(d.day())}};
}

QDate fromYmd(const std::chrono::year_month_day& d) {
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

std::optional<std::chrono::year_month_day> dayOf(const QVariant& value) {
    const QDate d = value.toDate();
    if (value.isNull() || !d.isValid())
        return std::nullopt;
    return toYmd(d);
}

std::optional<double> numberOf(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    // Only null counts as blank; a value that does not convert to a number comes back as 0.
    return value.toDouble();
}

}  // namespace salary::model
