/*
 * Adds amounts in integer cents and turns them into plain, JSON or currency form.
 */
#include "amounts.h"

#include "rules/money.h"

#include <cstdlib>

namespace salary::reports {

std::int64_t Amounts::total() const { return rules::AddCents(rules::AddCents(salary, net), award); }

Amounts& Amounts::operator+=(const Amounts& more) {
    salary = rules::AddCents(salary, more.salary);
    net = rules::AddCents(net, more.net);
    award = rules::AddCents(award, more.award);
    return *this;
}

// Negating as unsigned keeps the lowest int64 value defined, where -cents would overflow.
QString plainAmount(std::int64_t cents) {
    // From the integer cents, so that no binary fraction shows.
    const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    // The sign is written apart from the quotient, so -5 keeps its minus: 5 / 100 is 0 and 5 % 100
    // pads to 05, giving -0.05.
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QJsonValue jsonAmount(std::int64_t cents) { return rules::FromCents(cents); }

QString moneyText(std::int64_t cents, const QLocale& locale) {
    return locale.toCurrencyString(rules::FromCents(cents), locale.currencySymbol(), 2);
}

}  // namespace salary::reports
