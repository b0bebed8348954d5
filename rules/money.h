#pragma once

#include <cmath>
#include <cstdint>

namespace salary::rules {

// Money fields hold doubles; sums are kept in whole cents so that adding many
// amounts carries no float drift. Half a cent rounds away from zero.
inline std::int64_t ToCents(double amount)
{
    return static_cast<std::int64_t>(std::llround(amount * 100.0));
}

inline double FromCents(std::int64_t cents)
{
    return static_cast<double>(cents) / 100.0;
}

} // namespace salary::rules
