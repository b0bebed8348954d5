/*
 * Checks the conversion between amounts held as doubles and whole int64 cents, and the products,
 * percentages and sums taken on them. The expectations treat a double as the decimal a person
 * would have typed, so halves go away from zero on that decimal and not on the binary value.
 * Products and percentages are rounded once, at the end. Results too large for the cents type stop
 * at kMax or -kMax.
 */
#include "rules/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace salary::rules {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(ToCents, HalvesRoundAwayFromZeroOnTheDecimalValue)
{
    const struct {
        double amount;
        std::int64_t cents;
    } cases[] = {
        {71.445, 7145},  // binary value 71.44499999999999
        {-71.445, -7145},
        {1.005, 101},  // binary value 1.00499999999999989
        {0.125, 13},
        {-0.125, -13},
        {110.456, 11046},
        {0.004999, 0},
        {0.005, 1},
        {13200.00, 1320000},
        {0.0, 0},
        {1e-300, 0},
        {1e12, 100'000'000'000'000},
        {90'000'000'000'000.00, 9'000'000'000'000'000},
        {999'999'999'999.995, 100'000'000'000'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToCents(c.amount), c.cents) << c.amount;
}

TEST(ToCents, SaturatesInsteadOfOverflowing)
{
    // The limits are symmetric: the lower one is -kMax, one above the smallest int64, so negating
    // a saturated result cannot overflow. NaN becomes 0.
    EXPECT_EQ(ToCents(1e17), kMax);
    EXPECT_EQ(ToCents(-1e300), -kMax);
    EXPECT_EQ(ToCents(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(ToCents(std::nan("")), 0);
    EXPECT_EQ(AddCents(kMax, 1), kMax);
    EXPECT_EQ(AddCents(-kMax, -kMax), -kMax);
    EXPECT_EQ(MulCents(kMax / 2, 3), kMax);
    EXPECT_EQ(MulCents(-kMax / 2, 3), -kMax);
    EXPECT_EQ(MulCents(1'000, 262), 262'000);
}

// Every amount of cents typed as text reads back, through the double, as itself.
TEST(ToCents, EveryCentRoundTripsThroughADouble)
{
    std::mt19937_64 rng(71445);
    std::uniform_int_distribution<std::int64_t> cents(-100'000'000'000'000, 100'000'000'000'000);
    for (int i = 0; i < 100'000; ++i) {
        // The first 20,000 rounds cover each cent from -100.00 to 99.99; the rest are drawn from
        // amounts up to 10^12 either way.
        const std::int64_t c = i < 20'000 ? i - 10'000 : cents(rng);
        ASSERT_EQ(ToCents(FromCents(c)), c);
    }
}

TEST(CentsTimes, TakesTheProductOnTheDecimal)
{
    EXPECT_EQ(CentsTimes(100.005, 2), 20001);  // 200.01, though 100.005 x 2 in binary lies below
    // 110.456 x 111 is 12260.616, hence 12260.62. Rounding the amount first would give 110.46 x
    // 111 = 12261.06.
    EXPECT_EQ(CentsTimes(110.456, 111), 1226062);
    EXPECT_EQ(CentsTimes(0.005, 1), 1);
    EXPECT_EQ(CentsTimes(-0.005, 1), -1);
    EXPECT_EQ(CentsTimes(2.5, -3), -750);
    EXPECT_EQ(CentsTimes(110.00, 0), 0);
    EXPECT_EQ(CentsTimes(1e300, 2), kMax);
}

TEST(PercentOfCents, RoundsTheSumOnce)
{
    const struct {
        std::vector<CentsAtPercent> parts;
        std::int64_t cents;
    } cases[] = {
        {{{814'000, 2}, {506'000, 3}}, 31'460},         // 8140.00 at 2 per cent and 5060.00 at 3
        {{{1'131'756, 2}, {529'000, 3}}, 38'505},       // 226.3512 + 158.70 = 385.0512
        {{{20'125, 2}}, 403},                           // 4.025: half a cent
        {{{20'125, -2}}, -403},
        {{{1'000, 0.35}, {1'000, 0.15}}, 5},            // 3.5 + 1.5 cents: 5, not 4 + 2
        {{{123'457, 2.3}}, 2'840},                      // 2839.511 cents, 2.3 not being binary
        {{{100, 1e-13}}, 0},                             // beyond twelve places
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentOfCents(c.parts), c.cents);
    const CentsAtPercent huge[] = {{kMax, 1e300}, {kMax, 1e300}};
    EXPECT_EQ(PercentOfCents(huge), kMax);
}

TEST(PercentOfCentsShares, AddUpToTheRoundedWhole)
{
    const struct {
        std::vector<CentsAtPercent> parts;
        // The expected shares are differences between rounded running totals: three parts of 0.6
        // cents run to 0.6, 1.2 and 1.8, rounded 1, 1 and 2, hence shares of 1, 0 and 1.
        std::vector<std::int64_t> shares;
    } cases[] = {
        {{{1'000, 0.35}, {1'000, 0.15}}, {4, 1}},             // 3.5 cents, then 5 in all
        {{{30, 2}, {30, 2}, {30, 2}}, {1, 0, 1}},             // 0.6 cents each, 1.8 in all
        {{{814'000, 2}, {506'000, 3}}, {16'280, 15'180}},
        {{{20'125, 2}, {-20'125, 2}}, {403, -403}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // The shares are written into the caller's storage, so it must hold one element per part
        // beforehand.
        std::vector<std::int64_t> shares(c.parts.size());
        PercentOfCentsShares(c.parts, shares);
        EXPECT_EQ(shares, c.shares);
    }
}

TEST(RoundDecimal, ToAnyPlaces)
{
    EXPECT_EQ(RoundDecimal(71.445, 2), 71.45);
    EXPECT_EQ(RoundDecimal(-0.455, 2), -0.46);
    EXPECT_EQ(RoundDecimal(0.4567, 2), 0.46);
    EXPECT_EQ(RoundDecimal(2.5, 0), 3.0);
    EXPECT_EQ(RoundDecimal(1234.5678, 3), 1234.568);
    // A double of this size has no fractional part, so it comes back unchanged. Infinity and NaN
    // also pass through, where ToCents gives kMax and 0.
    EXPECT_EQ(RoundDecimal(1e300, 2), 1e300);
    EXPECT_TRUE(std::isinf(RoundDecimal(std::numeric_limits<double>::infinity(), 2)));
    EXPECT_TRUE(std::isnan(RoundDecimal(std::nan(""), 2)));
}

} // namespace
} // namespace salary::rules
