/*
 * Pins down the cent arithmetic: amounts round by their decimal value with halves away from zero,
 * and results too large for 64 bits stop at the limit instead of wrapping. The tests go from
 * single conversions through products to percentages of several parts, which are rounded once as a
 * sum and can then be shared out again without losing a cent. Two loops check that cents survive
 * the trip through a double, and one of them also shows where that stops being true.
 */
#include "rules/money.h"

#include "exact.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace salary::rules {

// The lower limit in these tests is -kMax, not the type's minimum, so a saturated amount can still
// be negated.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void toCentsRoundsHalvesAwayFromZeroOnTheDecimalValue_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        // The double nearest a typed half cent may lie just below it. Multiplying 1.005 by 100
        // gives 100.49999999999999, which plain rounding takes to 100 instead of 101.
        QTest::newRow("71.445, binary 71.44499999999999") << 71.445 << qint64{7145};
        QTest::newRow("-71.445") << -71.445 << qint64{-7145};
        QTest::newRow("1.005, binary 1.00499999999999989") << 1.005 << qint64{101};
        QTest::newRow("0.125") << 0.125 << qint64{13};
        QTest::newRow("-0.125") << -0.125 << qint64{-13};
        QTest::newRow("110.456") << 110.456 << qint64{11046};
        QTest::newRow("0.004999") << 0.004999 << qint64{0};
        QTest::newRow("0.005") << 0.005 << qint64{1};
        QTest::newRow("13200.00") << 13200.00 << qint64{1320000};
        QTest::newRow("0") << 0.0 << qint64{0};
        QTest::newRow("1e-300") << 1e-300 << qint64{0};
        QTest::newRow("1e12") << 1e12 << qint64{100'000'000'000'000};
        QTest::newRow("90 million million") << 90'000'000'000'000.00 << qint64{9'000'000'000'000'000};
        QTest::newRow("999999999999.995") << 999'999'999'999.995 << qint64{100'000'000'000'000};
    }

    void toCentsRoundsHalvesAwayFromZeroOnTheDecimalValue()
    {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        QCOMPARE(ToCents(amount), cents);
    }

    void saturatesInsteadOfOverflowing()
    {
        // 1e17 dollars would be 1e19 cents, above the limit of about 9.2e18. Infinity saturates in
        // the same way, but NaN becomes 0.
        QCOMPARE(ToCents(1e17), kMax);
        QCOMPARE(ToCents(-1e300), -kMax);
        QCOMPARE(ToCents(std::numeric_limits<double>::infinity()), kMax);
        QCOMPARE(ToCents(std::nan("")), std::int64_t{0});
        QCOMPARE(AddCents(kMax, 1), kMax);
        QCOMPARE(AddCents(-kMax, -kMax), -kMax);
        QCOMPARE(MulCents(kMax / 2, 3), kMax);
        QCOMPARE(MulCents(-kMax / 2, 3), -kMax);
        QCOMPARE(MulCents(1'000, 262), std::int64_t{262'000});
    }

    // Every amount of cents typed as text reads back, through the double, as itself.
    void everyCentRoundTripsThroughADouble()
    {
        std::mt19937_64 rng(71445);
        std::uniform_int_distribution<std::int64_t> cents(-100'000'000'000'000, 100'000'000'000'000);
        for (int i = 0; i < 100'000; ++i) {
            // The first 20,000 values cover each cent from -100.00 to 99.99; the others are drawn
            // from up to a trillion dollars either way.
            const std::int64_t c = i < 20'000 ? i - 10'000 : cents(rng);
            if (ToCents(FromCents(c)) != c)
                QFAIL(qPrintable(QString::number(c)));
        }
    }

    // The stored amounts are doubles of dollars: up to the largest computed amount a
    // field takes (35,000,000,000,000.00) every cent reads back as itself; from 2^46
    // dollars on, a double's step is 1/64 of a dollar and neighbouring cents meet.
    void everyCentOfTheComputedRangeIsADoubleOfItsOwn()
    {
        // Just below 2^45 dollars, where doubles are 1/256 apart, finer than a cent. The spacing
        // grows with size, so the top of the range is the hardest part.
        const std::int64_t top = 3'500'000'000'000'000;
        for (std::int64_t c = top - 10'000; c <= top; ++c)
            if (ToCents(FromCents(c)) != c || ToCents(FromCents(-c)) != -c)
                QFAIL(qPrintable(QString::number(c)));
        int lost = 0;
        // These 1,001 amounts span ten dollars, which hold only 641 doubles at steps of 1/64, so
        // some must fail. The check proves that the limit above is real.
        for (std::int64_t c = 9'000'000'000'000'000 - 1'000; c <= 9'000'000'000'000'000; ++c)
            lost += ToCents(FromCents(c)) != c ? 1 : 0;
        QVERIFY(lost > 0);
    }

    void centsTimesTakesTheProductOnTheDecimal()
    {
        // The product is rounded, not the factor: rounding 100.005 first would give 2 x 100.01 =
        // 200.02.
        QCOMPARE(CentsTimes(100.005, 2), std::int64_t{20001});  // 200.01, though 100.005 x 2 in binary lies below
        QCOMPARE(CentsTimes(110.456, 111), std::int64_t{1226062});
        QCOMPARE(CentsTimes(0.005, 1), std::int64_t{1});
        QCOMPARE(CentsTimes(-0.005, 1), std::int64_t{-1});
        QCOMPARE(CentsTimes(2.5, -3), std::int64_t{-750});
        QCOMPARE(CentsTimes(110.00, 0), std::int64_t{0});
        QCOMPARE(CentsTimes(1e300, 2), kMax);
    }

    // Each part is an amount in cents and its percentage; fractions are kept until the parts are
    // added. An empty list gives 0.
    void percentOfCentsRoundsTheSumOnce()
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
        int index = 0;
        for (const auto& c : cases) {
            QVERIFY2(PercentOfCents(c.parts) == c.cents, qPrintable(QStringLiteral("case %1").arg(index)));
            ++index;
        }
        // Both the products and their sum are out of range here, and the result must still stop at
        // kMax.
        const CentsAtPercent huge[] = {{kMax, 1e300}, {kMax, 1e300}};
        QCOMPARE(PercentOfCents(huge), kMax);
    }

    // Each share is the rounded running total less the shares before it. For three parts of 0.6
    // cents the running totals 0.6, 1.2 and 1.8 round to 1, 1 and 2, giving 1, 0 and 1.
    void percentOfCentsSharesAddUpToTheRoundedWhole()
    {
        const struct {
            std::vector<CentsAtPercent> parts;
            std::vector<std::int64_t> shares;
        } cases[] = {
            {{{1'000, 0.35}, {1'000, 0.15}}, {4, 1}},             // 3.5 cents, then 5 in all
            {{{30, 2}, {30, 2}, {30, 2}}, {1, 0, 1}},             // 0.6 cents each, 1.8 in all
            {{{814'000, 2}, {506'000, 3}}, {16'280, 15'180}},
            {{{20'125, 2}, {-20'125, 2}}, {403, -403}},
            {{}, {}},
        };
        int index = 0;
        for (const auto& c : cases) {
            // Sized by the caller to one entry per part before the call.
            std::vector<std::int64_t> shares(c.parts.size());
            PercentOfCentsShares(c.parts, shares);
            QVERIFY2(shares == c.shares, qPrintable(QStringLiteral("case %1").arg(index)));
            ++index;
        }
    }

    // Halves go away from zero, not to the even digit, so 2.5 gives 3. Values too large to have
    // decimals, infinity and NaN come back as they are; NaN needs isnan because it never equals
    // itself.
    void roundDecimalToAnyPlaces()
    {
        COMPARE_EXACTLY(RoundDecimal(71.445, 2), 71.45);
        COMPARE_EXACTLY(RoundDecimal(-0.455, 2), -0.46);
        COMPARE_EXACTLY(RoundDecimal(0.4567, 2), 0.46);
        COMPARE_EXACTLY(RoundDecimal(2.5, 0), 3.0);
        COMPARE_EXACTLY(RoundDecimal(1234.5678, 3), 1234.568);
        COMPARE_EXACTLY(RoundDecimal(1e300, 2), 1e300);
        QVERIFY(std::isinf(RoundDecimal(std::numeric_limits<double>::infinity(), 2)));
        QVERIFY(std::isnan(RoundDecimal(std::nan(""), 2)));
    }
};

}  // namespace salary::rules

QTEST_APPLESS_MAIN(salary::rules::TestMoney)
#include "test_money.moc"
