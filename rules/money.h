#pragma once

#include <cstdint>
#include <span>

namespace salary::rules {

// Money fields hold doubles; arithmetic is in whole cents so that adding many
// amounts carries no float drift. A double stands for the decimal of its shortest
// text that reads back as the same double (71.445, not the binary value just below
// it), and that decimal is what rounds: half a cent away from zero.

// Beyond the range of int64 cents the result saturates; NaN is 0 cents.
std::int64_t ToCents(double amount);

inline double FromCents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// amount x count to the cent, the product taken on the amount's decimal.
std::int64_t CentsTimes(double amount, std::int64_t count);

// Sums and products of cents that saturate instead of overflowing: a saturated
// total lies far outside every field's range and is refused where it is stored.
std::int64_t AddCents(std::int64_t a, std::int64_t b);
std::int64_t MulCents(std::int64_t cents, std::int64_t count);

// The sum of cents x percent / 100 over the parts, rounded once, to the cent.
// Percentages count to twelve decimal places.
struct CentsAtPercent {
    std::int64_t Cents;
    double Percent;
};
std::int64_t PercentOfCents(std::span<const CentsAtPercent> parts);

// PercentOfCents(parts) handed out over the parts: shares[k] is the rounded sum of
// parts 0..k less the rounded sum of parts 0..k-1. The shares add up to the whole to
// the cent, and each lies within a cent of its part's own amount. shares holds one
// value per part.
void PercentOfCentsShares(std::span<const CentsAtPercent> parts, std::span<std::int64_t> shares);

// value to the given decimal places (0 to 15) by the same rule. A value too large
// to have digits there, inf and NaN come back as they are.
double RoundDecimal(double value, int places);

} // namespace salary::rules
