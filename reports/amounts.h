#pragma once

#include <QJsonValue>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace salary::reports {

// What rows paid in the fiscal year, in cents: added up without drift.
struct Amounts {
    std::int64_t salary = 0;
    std::int64_t net = 0;
    std::int64_t award = 0;

    std::int64_t total() const;
    bool isZero() const { return salary == 0 && net == 0 && award == 0; }
    Amounts& operator+=(const Amounts& more);
};

// An amount for a file read by programs: 1234.50, never in a locale's format.
QString plainAmount(std::int64_t cents);
QJsonValue jsonAmount(std::int64_t cents);
// An amount on paper: the locale's currency format, with cents.
QString moneyText(std::int64_t cents, const QLocale& locale);

}  // namespace salary::reports
