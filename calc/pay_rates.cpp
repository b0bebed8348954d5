#include "pay_rates.h"

namespace salary::calc {
namespace {

// cents x hours / kPaidHoursPerYear to the cent, halves away from zero. Salaries
// stay far below 2^63 / 80.
std::int64_t ratePart(std::int64_t cents, std::int64_t hours) {
    const std::int64_t scaled = cents * hours;
    const std::int64_t whole = scaled / kPaidHoursPerYear;
    const std::int64_t rest = scaled % kPaidHoursPerYear;
    if (2 * (rest < 0 ? -rest : rest) >= kPaidHoursPerYear)
        return whole + (scaled < 0 ? -1 : 1);
    return whole;
}

}  // namespace

PayRates RatesFromSalary(std::int64_t salaryCents) {
    return {ratePart(salaryCents, 1), ratePart(salaryCents, 8), ratePart(salaryCents, 40), ratePart(salaryCents, 80)};
}

}  // namespace salary::calc
