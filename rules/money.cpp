#include "rules/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace salary::rules {

namespace {

__extension__ typedef __int128 Int128;

constexpr std::int64_t kMaxCents = std::numeric_limits<std::int64_t>::max();

// sign x Digits x 10^Exponent: the shortest decimal of a finite double.
struct Decimal {
    bool Negative = false;
    std::uint64_t Digits = 0;  // at most 17 digits
    int Exponent = 0;
};

Decimal DecimalOf(double value)
{
    char text[40];
    const char* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    Decimal d;
    const char* p = text;
    if (*p == '-') {
        d.Negative = true;
        ++p;
    }
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        d.Digits = d.Digits * 10 + static_cast<std::uint64_t>(*p - '0');
        fractionDigits += afterPoint ? 1 : 0;
    }
    int exponent = 0;
    if (p < end) {
        ++p;  // 'e'
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
        exponent = negativeExponent ? -exponent : exponent;
    }
    d.Exponent = exponent - fractionDigits;
    return d;
}

Int128 Pow10(int n)
{
    Int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// n / divisor, halves away from zero; n >= 0, divisor > 0.
Int128 RoundDivide(Int128 n, Int128 divisor)
{
    const Int128 q = n / divisor;
    const Int128 r = n % divisor;
    return r >= divisor - r ? q + 1 : q;
}

std::int64_t Saturated(Int128 magnitude, bool negative)
{
    const std::int64_t m = magnitude > kMaxCents ? kMaxCents : static_cast<std::int64_t>(magnitude);
    return negative ? -m : m;
}

// d x factor in units of 10^-places, halves away from zero; factor >= 0.
std::int64_t Units(const Decimal& d, std::uint64_t factor, int places, bool negative)
{
    Int128 n = static_cast<Int128>(d.Digits) * factor;  // below 10^17 x 2^64
    const int shift = d.Exponent + places;
    if (shift >= 0) {
        for (int i = 0; i < shift && n <= kMaxCents; ++i)
            n *= 10;
    } else {
        // 10^38 is the largest power of ten an Int128 holds; beyond it n rounds to 0.
        n = -shift > 38 ? 0 : RoundDivide(n, Pow10(-shift));
    }
    return Saturated(n, negative);
}

std::int64_t UnitsOf(double value, int places)
{
    if (std::isnan(value))
        return 0;
    if (std::isinf(value))
        return value < 0 ? -kMaxCents : kMaxCents;
    const Decimal d = DecimalOf(value);
    return Units(d, 1, places, d.Negative);
}

} // namespace

std::int64_t ToCents(double amount)
{
    return UnitsOf(amount, 2);
}

std::int64_t CentsTimes(double amount, std::int64_t count)
{
    if (std::isnan(amount))
        return 0;
    if (std::isinf(amount))
        return count == 0 ? 0 : MulCents(amount < 0 ? -kMaxCents : kMaxCents, count);
    const Decimal d = DecimalOf(amount);
    const std::uint64_t magnitude =
        count < 0 ? static_cast<std::uint64_t>(-(count + 1)) + 1 : static_cast<std::uint64_t>(count);
    return Units(d, magnitude, 2, d.Negative != (count < 0));
}

std::int64_t AddCents(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? -kMaxCents : kMaxCents;
    return std::max(sum, -kMaxCents);
}

std::int64_t MulCents(std::int64_t cents, std::int64_t count)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(cents, count, &product))
        return (cents < 0) != (count < 0) ? -kMaxCents : kMaxCents;
    return std::max(product, -kMaxCents);
}

namespace {

// Sums cents x percent in units of 10^-12 per cent of a cent, and rounds a sum to cents.
class PercentSum {
public:
    void add(const CentsAtPercent& part)
    {
        // Each term is below 2^63 x 10^18; the sum is held within 10^37, far inside an Int128.
        constexpr std::int64_t kMaxPercentUnits = 1'000'000'000'000'000'000;  // a million per cent
        const Int128 cap = Pow10(37);
        const std::int64_t percent =
            std::clamp(UnitsOf(part.Percent, kPercentPlaces), -kMaxPercentUnits, kMaxPercentUnits);
        sum_ += static_cast<Int128>(part.Cents) * percent;
        sum_ = sum_ > cap ? cap : sum_ < -cap ? -cap : sum_;
    }

    std::int64_t cents() const
    {
        // 10^14 units make a cent.
        const bool negative = sum_ < 0;
        return Saturated(RoundDivide(negative ? -sum_ : sum_, Pow10(kPercentPlaces + 2)), negative);
    }

private:
    static constexpr int kPercentPlaces = 12;
    Int128 sum_ = 0;
};

} // namespace

std::int64_t PercentOfCents(std::span<const CentsAtPercent> parts)
{
    PercentSum sum;
    for (const CentsAtPercent& part : parts)
        sum.add(part);
    return sum.cents();
}

void PercentOfCentsShares(std::span<const CentsAtPercent> parts, std::span<std::int64_t> shares)
{
    PercentSum sum;
    std::int64_t before = 0;
    for (std::size_t k = 0; k < parts.size() && k < shares.size(); ++k) {
        sum.add(parts[k]);
        const std::int64_t upTo = sum.cents();
        shares[k] = AddCents(upTo, -before);
        before = upTo;
    }
}

double RoundDecimal(double value, int places)
{
    const double scale = std::pow(10.0, places);
    // At 2^53 and beyond a double holds no digits past these places.
    if (!std::isfinite(value) || std::fabs(value) * scale >= 9007199254740992.0)
        return value;
    return static_cast<double>(UnitsOf(value, places)) / scale;
}

} // namespace salary::rules
