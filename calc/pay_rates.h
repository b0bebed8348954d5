#pragma once

#include <cstdint>

namespace salary::calc {

// A year's salary as the hourly, daily, weekly and pay-period rates of the same pay:
// 2,087 paid hours a year, 8 hours a day, 40 a week and 80 a pay period.
inline constexpr std::int64_t kPaidHoursPerYear = 2087;

struct PayRates {
    std::int64_t PerHr = 0;  // cents, each rate rounded on its own
    std::int64_t PerDay = 0;
    std::int64_t PerWeek = 0;
    std::int64_t PerPeriod = 0;
    friend bool operator==(const PayRates&, const PayRates&) = default;
};

// PerHr = salary / 2,087, PerDay = PerHr x 8, PerWeek = PerHr x 40 and
// PerPeriod = PerHr x 80, each taken exactly on the salary's cents and rounded once,
// half a cent away from zero: 47,271.00 gives 22.65, 181.20, 906.01 and 1,812.02 (not 40 x 22.65).
PayRates RatesFromSalary(std::int64_t salaryCents);

}  // namespace salary::calc
