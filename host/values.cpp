#include "values.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace salary::host {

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

std::optional<double> NumVal(const QString& text) {
    const QLocale locale;
    QString t = text.trimmed();
    t.remove(locale.currencySymbol());
    t.remove(locale.groupSeparator());
    t = t.trimmed();
    bool ok = false;
    const double d = locale.toDouble(t, &ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

QString StrVal(double number) { return QString::number(number, 'g', 15); }

double round(double value, int places) {
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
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

}  // namespace salary::host
