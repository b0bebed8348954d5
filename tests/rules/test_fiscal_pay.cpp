/*
 * Checks CalcFiscalYearPay against totals worked by hand for the fiscal year from October 1, 1997,
 * and against a slower second count. QTest calls each _data slot to fill a table of PayCase rows,
 * then runs the slot of the same name once per row; those slots go through checkRow, which
 * calculates, tests that the rows' shares add up and compares the amounts.
 * eachRowPaysItsDaysInTheYear looks at the shares themselves, in cents. The random test builds
 * sorted histories and holds the results against WalkTotals, which visits the days singly.
 */
#include "rules/fiscal_pay.h"

#include "rules/money.h"

#include "exact.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace salary::rules {

using namespace std::chrono;

// A Monday, and itself a paid day. October 1 to January 10 holds 73 workdays and January 11 to
// this day 46, so 110.00 a day makes 119 x 110.00 = 13090.00. The expected amounts rest on these
// dates and must be worked again if one moves.
constexpr Date kToday = 1998y / March / 16;
// Not a workday, so the first day paid at the second percentage is Monday, January 12.
constexpr Date kSundayStart = 1998y / January / 11;

HistoryRow Rate(Date date, double perDay)
{
    return {date, perDay, std::nullopt};
}

// The blank rate leaves an earlier row's rate in force, where 0.00 would stop the pay.
HistoryRow Award(Date date, double amount)
{
    return {date, std::nullopt, amount};
}

// The percentages are 2 before Start_Date and 3 from it on. The dates are passed here as
// separation, start, but stored as start, separation; both have the same type, so the compiler
// would accept a swap.
FiscalYearPayInputs Inputs(std::vector<HistoryRow> history, std::optional<Date> dos = std::nullopt,
                           std::optional<Date> startDate = kSundayStart)
{
    return {std::move(history), 2, 3, startDate, dos, kToday};
}

struct PayCase {
    std::string name;
    FiscalYearPayInputs inputs;
    // In dollars. Awards count in totalPay but bring nothing to totalNet.
    double totalPay = 0, totalNet = 0;
    // One entry per history row, blank for a row without a date. Unlike totalPay, these amounts
    // reach back before FiscalStart.
    std::vector<std::optional<double>> totalPaid;  // not checked when empty
};

}  // namespace salary::rules

// QTest carries column values as QVariant, so the type is registered at global scope, once it is
// complete and before addColumn uses it. The namespace closes and opens again for this.
Q_DECLARE_METATYPE(salary::rules::PayCase)

namespace salary::rules {

// The totals recounted one day at a time: each workday pays the latest rate
// dated on or before it, for the days from FiscalStart to the closing date.
struct DayByDayTotals {
    std::int64_t cents = 0;
    std::int64_t netCents = 0;
};

// Needs the history sorted by date: the inner loop keeps the last rate it meets that has begun, so
// of two rows on one date the later one wins.
DayByDayTotals WalkTotals(const FiscalYearPayInputs& in)
{
    std::int64_t before = 0, from = 0, awards = 0;
    const Date first = FiscalYearOf(in.Today).FiscalStart;
    // A separation before FiscalStart leaves the loop no days and both totals 0.
    const Date last = in.DOS ? std::min(*in.DOS, in.Today) : in.Today;
    for (sys_days d{first}; d <= sys_days{last}; d += days{1}) {
        std::optional<double> rate;
        for (const HistoryRow& row : in.History) {
            if (!row.Date_History || sys_days{*row.Date_History} > d)
                continue;
            if (row.PerDay)
                rate = row.PerDay;
            // Stands before the workday test, so an award dated on a weekend, or before a rate is
            // set, still counts.
            if (row.Award_Amount && sys_days{*row.Date_History} == d)
                awards += ToCents(*row.Award_Amount);
        }
        if (!rate || !IsWorkday(Date{d}))
            continue;
        (in.Start_Date && d >= sys_days{*in.Start_Date} ? from : before) += ToCents(*rate);
    }
    // The percentages are whole tenths: the net increase in thousandths of a cent, then halves up.
    const auto tenths = [](std::optional<double> percent) { return std::llround(percent.value_or(0) * 10); };
    // 803,000 cents x 20 + 506,000 cents x 30 = 31,240,000 thousandths, or 312.40. Adding 500
    // before the division rounds correctly only while the sum is not negative.
    const std::int64_t thousandths = before * tenths(in.Net_Pay1) + from * tenths(in.Net_Pay2);
    return {before + from + awards, (thousandths + 500) / 1000};
}

// The rows' shares add up to the totals to the cent.
void expectTotalsAreTheRowsSums(const FiscalYearPay& pay)
{
    QVERIFY(pay.TotalPay && pay.TotalNet);
    std::int64_t paid = 0, net = 0;
    for (const RowPay& row : pay.Paid) {
        paid += row.SalaryCents + row.AwardCents;
        net += row.NetCents;
    }
    // The sums are taken in whole cents and converted once, so a difference means a lost cent and
    // not binary noise.
    COMPARE_EXACTLY(FromCents(paid), *pay.TotalPay);
    COMPARE_EXACTLY(FromCents(net), *pay.TotalNet);
}

class TestFiscalPay : public QObject {
    Q_OBJECT

    static void addRows(const std::vector<PayCase>& cases)
    {
        QTest::addColumn<PayCase>("c");
        for (const PayCase& c : cases)
            QTest::newRow(c.name.c_str()) << c;
    }

    // Not a slot, so QTest does not run it as a test of its own.
    static void checkRow()
    {
        QFETCH(PayCase, c);
        const FiscalYearPay pay = CalcFiscalYearPay(c.inputs);
        QVERIFY(pay.TotalPay && pay.TotalNet);
        QCOMPARE(pay.Paid.size(), c.inputs.History.size());
        expectTotalsAreTheRowsSums(pay);
        QCOMPARE(*pay.TotalPay, c.totalPay);
        QCOMPARE(*pay.TotalNet, c.totalNet);
        QCOMPARE(pay.Total_Paid.size(), c.inputs.History.size());
        // Compares with ==, so a blank entry differs from 0.0 and the doubles must match exactly.
        if (!c.totalPaid.empty())
            QVERIFY(pay.Total_Paid == c.totalPaid);
    }

private slots:
    void fiscalYear1998_data()
    {
        // In the first case 2 per cent of 8030.00 and 3 per cent of 5060.00 make 160.60 + 151.80 =
        // 312.40. In the second the 46 days bring 5520.00 and the award 500.00. Its first row
        // amount is 110 workdays, June 2 to November 2, and the award row shows the award alone.
        addRows({
            {"one rate from before the year: 73 days at 2 per cent, 46 at 3",
             Inputs({Rate(1997y / June / 2, 110.00)}), 13090.00, 312.40, {}},
            {"an award and a raise on Start_Date",
             Inputs({Rate(1997y / June / 2, 110.00), Award(1997y / November / 3, 500.00),
                     Rate(1998y / January / 11, 120.00)}),
             14050.00, 326.20, {12100.00, 500.00, 5520.00}},
            {"a raise entered ahead pays nothing yet",
             Inputs({Rate(1997y / June / 2, 110.00), Rate(1998y / July / 1, 130.00)}), 13090.00, 312.40, {}},
            {"separated in February", Inputs({Rate(1997y / June / 2, 110.00)}, 1998y / February / 27), 11880.00,
             276.10, {}},
            {"separation recorded for after today", Inputs({Rate(1997y / June / 2, 110.00)}, 1998y / December / 31),
             13090.00, 312.40, {}},
            {"separated before the fiscal year", Inputs({Rate(1997y / June / 2, 110.00)}, 1997y / August / 15), 0, 0,
             {6050.00}},
            {"separated before Start_Date", Inputs({Rate(1997y / June / 2, 110.00)}, 1997y / December / 15), 5940.00,
             118.80, {}},
            {"the rate is rounded to cents", Inputs({Rate(1997y / June / 2, 110.456)}), 13144.74, 313.71, {}},
            {"days before the first rate are unpaid", Inputs({Rate(1997y / November / 17, 100.00)}), 8600.00, 218.00,
             {}},
            {"the latest rate before the year is in force",
             Inputs({Rate(1997y / February / 3, 100.00), Rate(1997y / June / 2, 110.00)}), 13090.00, 312.40, {}},
            {"each raise pays from its own date",
             Inputs({Rate(1997y / June / 2, 110.00), Rate(1998y / February / 2, 115.00),
                     Rate(1998y / March / 2, 120.00)}),
             13300.00, 318.70, {}},
            {"a rate from before the history window is in force", Inputs({Rate(1995y / June / 2, 100.00)}), 11900.00,
             284.00, {}},
            {"Start_Date on a workday is paid once, at Net_Pay2",
             Inputs({Rate(1997y / June / 2, 110.00), Rate(1998y / January / 12, 120.00)}, std::nullopt,
                    1998y / January / 12),
             13550.00, 326.20, {}},
        });
    }
    void fiscalYear1998() { checkRow(); }

    void awardsCountOnlyInTheDaysPaid_data()
    {
        // FiscalStart and today both lie inside the days paid: 13090.00 + 300.00 + 50.00 =
        // 13440.00. The August award stays out of the year but still ends the row before it,
        // leaving that row 44 workdays, June 2 to July 31.
        addRows({
            {"an award between the window start and FiscalStart",
             Inputs({Rate(1997y / June / 2, 110.00), Award(1997y / August / 1, 300.00)}), 13090.00, 312.40,
             {110.00 * 44, 300.00}},
            {"an award on FiscalStart and one on today",
             Inputs({Rate(1997y / June / 2, 110.00), Award(1997y / October / 1, 300.00), Award(kToday, 50.00)}),
             13440.00, 312.40, {}},
            {"an award after today",
             Inputs({Rate(1997y / June / 2, 110.00), Award(1998y / March / 17, 300.00)}), 13090.00, 312.40, {}},
            {"an award after the separation",
             Inputs({Rate(1997y / June / 2, 110.00), Award(1998y / March / 2, 300.00)}, 1998y / February / 27),
             11880.00, 276.10, {}},
        });
    }
    void awardsCountOnlyInTheDaysPaid() { checkRow(); }

    void blankValues_data()
    {
        // Blank and zero are told apart. A row without a date has a blank amount, one without a
        // rate has 0.0, and one with a zero award shows its salary, 206 x 110.00 = 22660.00.
        addRows({
            {"blank Start_Date pays Net_Pay1 all year", Inputs({Rate(1997y / June / 2, 110.00)}, std::nullopt, std::nullopt),
             13090.00, 261.80, {}},
            {"blank percentages count 0",
             {{Rate(1997y / June / 2, 110.00)}, std::nullopt, std::nullopt, kSundayStart, std::nullopt, kToday}, 13090.00,
             0, {}},
            {"a blank first rate pays nothing until a row sets one",
             Inputs({{1997y / June / 2, std::nullopt, std::nullopt}, Rate(1998y / January / 12, 120.00)}), 5520.00,
             165.60, {0.0, 5520.00}},
            {"a row without a date takes no part",
             Inputs({{std::nullopt, 500.00, 900.00}, Rate(1997y / June / 2, 110.00), {std::nullopt, 1.00, std::nullopt}}),
             13090.00, 312.40, {std::nullopt, 22660.00, std::nullopt}},
            {"a zero award is no award", Inputs({{1997y / June / 2, 110.00, 0.0}}), 13090.00, 312.40, {22660.00}},
        });
    }
    void blankValues() { checkRow(); }

    void rowAmountsCountToTheDayBeforeTheNextRow_data()
    {
        // Row amounts round once at the end, while the year's total rounds the rate first: two
        // days at 100.005 are 200.01 in the row but 2 x 100.01 = 200.02 in the total. A row with
        // both a rate and an award shows only the award, though the total takes both: 200.00 +
        // 71.45.
        addRows({
            {"the last row counts to today",
             Inputs({Rate(1997y / June / 2, 110.00), Rate(1998y / March / 13, 100.00)}), 13070.00, 311.80,
             {110.00 * 204, 100.00 * 2}},
            {"the last row counts to the separation",
             Inputs({Rate(1998y / January / 12, 120.00)}, 1998y / February / 27), 4200.00, 126.00, {4200.00}},
            {"the rate as stored, unrounded, the amount to the cent", Inputs({Rate(1998y / March / 13, 100.005)}), 200.02,
             6.00, {200.01}},
            {"an award to the cent", Inputs({{1998y / March / 13, 100.00, 71.445}}), 271.45, 6.00, {71.45}},
            {"a row dated after today has no days yet",
             Inputs({Rate(1997y / June / 2, 110.00), Rate(1998y / July / 1, 130.00)}), 13090.00, 312.40,
             {110.00 * 206, 0.0}},
        });
    }
    void rowAmountsCountToTheDayBeforeTheNextRow() { checkRow(); }

    // A row's share uses the rate in force during its days even if the row sets none, so an award
    // row has salary here although its Total_Paid amount is the award alone.
    void eachRowPaysItsDaysInTheYear()
    {
        struct Expected {
            std::int64_t salary, net, award;
        };
        const auto check = [](const FiscalYearPayInputs& in, const std::vector<Expected>& rows) {
            const FiscalYearPay pay = CalcFiscalYearPay(in);
            // Comes first because the loop indexes both lists with the same i.
            QCOMPARE(pay.Paid.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const QByteArray which = "row " + QByteArray::number(qulonglong{i});
                QVERIFY2(pay.Paid[i].SalaryCents == rows[i].salary, which.constData());
                QVERIFY2(pay.Paid[i].NetCents == rows[i].net, which.constData());
                QVERIFY2(pay.Paid[i].AwardCents == rows[i].award, which.constData());
            }
            expectTotalsAreTheRowsSums(pay);
        };
        // October 1 to November 2: 23 days; the award row carries the rate on to January 10:
        // 50 days; the raise pays the 46 days from Start_Date to today at 3 per cent.
        check(Inputs({Rate(1997y / June / 2, 110.00), Award(1997y / November / 3, 500.00),
                      Rate(1998y / January / 11, 120.00)}),
              {{253000, 5060, 0}, {550000, 11000, 50000}, {552000, 16560, 0}});
        // Across Start_Date: 73 days at 2 per cent and 46 at 3 in one row.
        check(Inputs({Rate(1997y / June / 2, 110.00)}), {{1309000, 31240, 0}});
        // An award outside the days paid, and a row without a date, pay nothing.
        check(Inputs({Award(1997y / August / 1, 300.00), {std::nullopt, 1.00, 5.00}, Rate(1998y / March / 16, 10.00)}),
              {{0, 0, 0}, {0, 0, 0}, {1000, 30, 0}});
        // Three rows of 0.6 cents of net each: the year's 1.8 cents round to 2, handed out
        // as 1, 0 and 1 so that the rows still add up to the total.
        check({{Rate(1998y / March / 9, 0.30), Rate(1998y / March / 10, 0.30), Rate(1998y / March / 11, 0.30),
                Rate(1998y / March / 12, 0.00)},
               2, 3, std::nullopt, std::nullopt, kToday},
              {{30, 1, 0}, {30, 0, 0}, {30, 1, 0}, {0, 0, 0}});
    }

    // An empty history leaves the totals unset, unlike a year without paid days, whose totals are
    // 0.
    void noHistoryComputesNoTotals()
    {
        const FiscalYearPay pay = CalcFiscalYearPay(Inputs({}));
        QVERIFY(!pay.TotalPay);
        QVERIFY(!pay.TotalNet);
        QVERIFY(pay.Total_Paid.empty());
    }

    void totalsMatchADayByDayCountOnRandomHistories()
    {
        // The fixed seed repeats the same cases with the same standard library, so a failing case
        // number can be run again. An added or moved draw changes the cases after it.
        std::mt19937 rng(19971001);
        const auto chance = [&rng](int percent) { return std::uniform_int_distribution<int>(1, 100)(rng) <= percent; };
        const auto dayNear = [&rng](Date around, int before, int after) {
            return Date{sys_days{around} + days{std::uniform_int_distribution<int>(-before, after)(rng)}};
        };
        for (int i = 0; i < 500; ++i) {
            FiscalYearPayInputs in;
            in.Today = dayNear(2000y / January / 1, 3650, 3650);
            const FiscalYear fy = FiscalYearOf(in.Today);
            const int rows = std::uniform_int_distribution<int>(1, 10)(rng);
            for (int r = 0; r < rows; ++r) {
                HistoryRow row;
                // Reaches from long before the year to past its end, so rates carried in and rows
                // still ahead of today both occur.
                if (!chance(5))
                    row.Date_History = dayNear(fy.FiscalStart, 1000, 400);
                if (!chance(30))
                    row.PerDay = std::uniform_int_distribution<int>(5000, 30000)(rng) / 100.0 + (chance(20) ? 0.005 : 0);
                if (chance(20))
                    row.Award_Amount = std::uniform_int_distribution<int>(0, 100000)(rng) / 100.0;
                in.History.push_back(row);
            }
            // The order matters to WalkTotals; a stable sort keeps rows of one date as they were
            // drawn.
            std::stable_sort(in.History.begin(), in.History.end(), [](const HistoryRow& a, const HistoryRow& b) {
                return a.Date_History < b.Date_History;  // blank dates first
            });
            if (!chance(10))
                in.Start_Date = dayNear(fy.FiscalStart + months{3}, 100, 100);
            if (chance(40))
                in.DOS = dayNear(in.Today, 400, 400);
            // One decimal place at most, because WalkTotals rounds percentages to tenths and would
            // itself be wrong on finer ones.
            if (!chance(10))
                in.Net_Pay1 = std::uniform_int_distribution<int>(0, 50)(rng) / 10.0;
            if (!chance(10))
                in.Net_Pay2 = std::uniform_int_distribution<int>(0, 50)(rng) / 10.0;

            const DayByDayTotals expected = WalkTotals(in);
            const FiscalYearPay pay = CalcFiscalYearPay(in);
            const QByteArray which = "case " + QByteArray::number(i);
            QVERIFY2(pay.TotalPay && *pay.TotalPay == static_cast<double>(expected.cents) / 100, which.constData());
            QVERIFY2(pay.TotalNet && *pay.TotalNet == static_cast<double>(expected.netCents) / 100, which.constData());
            expectTotalsAreTheRowsSums(pay);
            // A check that fails inside expectTotalsAreTheRowsSums returns from that function
            // only, so the loop has to ask before going on.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

}  // namespace salary::rules

// Supplies a main without an application object. The moc file is included below because the
// Q_OBJECT class is defined in this .cpp.
QTEST_APPLESS_MAIN(salary::rules::TestFiscalPay)
#include "test_fiscal_pay.moc"
