#include "date_values.h"

#include <QRegularExpression>

namespace salary::model {

std::optional<QDate> DateVal(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,2})([-/])(\d{1,2})\2(\d{2}|\d{4})\s*$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(4).toInt();
    if (m.captured(4).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate d(year, m.captured(1).toInt(), m.captured(3).toInt());
    if (!d.isValid())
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
    return value.toDouble();
}

}  // namespace salary::model
