#pragma once

// The day-by-day count that the closed CountWorkdays formula must match, and
// the random ranges both are compared and timed on.

#include "rules/calendar.h"

#include <chrono>
#include <random>
#include <utility>

namespace salary::rules::testing {

inline int WalkWorkdays(Date first, Date last)
{
    using namespace std::chrono;
    int count = 0;
    for (sys_days d{first}; d <= sys_days{last}; d += days{1})
        count += IsWorkday(Date{d}) ? 1 : 0;
    return count;
}

// A range of up to maxDays days, first <= last, starting between 1900 and 2100
// so that it meets common, leap and century years.
inline std::pair<Date, Date> RandomRange(std::mt19937& rng, int maxDays)
{
    using namespace std::chrono;
    const sys_days origin{1900y / January / 1};
    const int startSpan = static_cast<int>((sys_days{2100y / December / 31} - origin).count());
    const sys_days first = origin + days{std::uniform_int_distribution<int>(0, startSpan)(rng)};
    const sys_days last = first + days{std::uniform_int_distribution<int>(0, maxDays)(rng)};
    return {Date{first}, Date{last}};
}

} // namespace salary::rules::testing
