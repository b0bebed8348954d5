/*
 * Checks that TotalPay, adjusted award by award, stays equal to the total computed afresh from the
 * history. AdjustTotalPayForAward gets the total, the old and the new award, the award's date, the
 * DOS and today, and returns the new total, or nothing when it does not change. EditAward applies
 * it to one history row, and CalcFiscalYearPay gives the figure to compare with. Amounts are
 * compared to the last bit, so drift from repeated edits would show.
 */
#include "rules/award.h"

#include "rules/fiscal_pay.h"

#include "date_text.h"
#include "exact.h"

#include <QtTest>

#include <algorithm>
#include <random>

namespace salary::rules {

using namespace std::chrono;
using testing::DateText;

constexpr Date kToday = 1998y / March / 16;

// The total is 14050.00: 73 workdays from October 1 to January 10 at 110.00 are 8030.00, 46 from
// January 11 to March 16 at 120.00 are 5520.00, and the award adds 500.00.
FiscalYearPayInputs SecondExample()
{
    return {{{1997y / June / 2, 110.00, std::nullopt},
             {1997y / November / 3, std::nullopt, 500.00},
             {1998y / January / 11, 120.00, std::nullopt}},
            2, 3, 1998y / January / 11, std::nullopt, kToday};
}

// Edits the award of one row the way the form does: adjust TotalPay, store the award.
void EditAward(FiscalYearPayInputs& in, double& totalPay, std::size_t row, std::optional<double> award)
{
    // The row still holds the old award at this point. It must be overwritten only after the
    // adjustment, which takes the old amount out of the total.
    const std::optional<double> adjusted = AdjustTotalPayForAward(
        {totalPay, in.History[row].Award_Amount, award, in.History[row].Date_History, in.DOS, in.Today});
    if (adjusted)
        totalPay = *adjusted;
    // Stored even when the total did not change, so that the next edit of this row starts from the
    // right old amount.
    in.History[row].Award_Amount = award;
}

class TestAward : public QObject {
    Q_OBJECT
private slots:
    void runningTotalFollowsTheRecomputedTotal()
    {
        FiscalYearPayInputs in = SecondExample();
        double totalPay = *CalcFiscalYearPay(in).TotalPay;
        COMPARE_EXACTLY(totalPay, 14050.00);

        const struct {
            // Each step starts from the one before: 14050.00 - 500.00 + 750.00 is 14300.00, and
            // the blank leaves the 13550.00 of pay alone. Binary doubles cannot hold 0.10 and 0.30
            // exactly, so these steps would reveal a total that is not kept to the cent.
            std::optional<double> award;
            double totalPay;
        } steps[] = {{750.00, 14300.00}, {500.00, 14050.00}, {std::nullopt, 13550.00}, {0.10, 13550.10}, {0.30, 13550.30}};
        for (const auto& step : steps) {
            EditAward(in, totalPay, 1, step.award);
            COMPARE_EXACTLY(totalPay, step.totalPay);
            COMPARE_EXACTLY(totalPay, *CalcFiscalYearPay(in).TotalPay);
        }
    }

    void unchangedAmountChangesNothing()
    {
        QVERIFY(!AdjustTotalPayForAward({13200.00, 500.00, 500.00, 1997y / November / 3, std::nullopt, kToday}));
        // A blank and 0.0 are the same amount, so going from one to the other is no change.
        QVERIFY(!AdjustTotalPayForAward({13200.00, std::nullopt, 0.0, 1997y / November / 3, std::nullopt, kToday}));
        const auto adjusted = AdjustTotalPayForAward({13200.00, 500.00, 750.00, 1997y / November / 3, std::nullopt, kToday});
        QVERIFY(adjusted);
        COMPARE_EXACTLY(*adjusted, 13450.00);
    }

    void blanksCountZero()
    {
        const auto fromTotal = AdjustTotalPayForAward({13200.00, std::nullopt, 250.00, 1997y / November / 3, std::nullopt, kToday});
        QVERIFY(fromTotal);
        COMPARE_EXACTLY(*fromTotal, 13450.00);
        const auto fromBlank = AdjustTotalPayForAward({std::nullopt, std::nullopt, 250.00, 1997y / November / 3, std::nullopt, kToday});
        QVERIFY(fromBlank);
        COMPARE_EXACTLY(*fromBlank, 250.00);
    }

    void awardsOutsideTheDaysPaidLeaveTotalPay()
    {
        // Each case raises an award from 500.00 to 750.00. It counts from October 1 up to today or
        // the DOS, whichever comes first, both ends included; an award without a date does not
        // count.
        const struct {
            std::optional<Date> date, dos;
            bool adjusts;
        } cases[] = {
            {1997y / September / 30, std::nullopt, false},  // the day before FiscalStart
            {1997y / October / 1, std::nullopt, true},
            {kToday, std::nullopt, true},
            {1998y / March / 17, std::nullopt, false},      // not yet paid
            {1998y / February / 27, 1998y / February / 27, true},
            {1998y / March / 2, 1998y / February / 27, false},  // after the separation
            {1998y / March / 2, 1998y / December / 31, true},   // separation recorded ahead
            {std::nullopt, std::nullopt, false},
        };
        for (const auto& c : cases) {
            const std::optional<double> adjusted = AdjustTotalPayForAward({13200.00, 500.00, 750.00, c.date, c.dos, kToday});
            QVERIFY2(adjusted.has_value() == c.adjusts, (DateText(c.date) + ", DOS " + DateText(c.dos)).c_str());
        }
    }

    void anyEditKeepsTotalPayCurrent()
    {
        std::mt19937 rng(19980316);
        FiscalYearPayInputs in = SecondExample();
        // Of these rows only the one of March 16 counts towards the total; the others lie a day
        // before the fiscal year and a day after today. Random edits thus also hit rows that must
        // leave TotalPay alone.
        in.History.push_back({1997y / September / 30, std::nullopt, 100.00});
        in.History.push_back({1998y / March / 16, std::nullopt, 40.00});
        in.History.push_back({1998y / March / 17, std::nullopt, 60.00});
        std::sort(in.History.begin(), in.History.end(),
                  [](const HistoryRow& a, const HistoryRow& b) { return a.Date_History < b.Date_History; });
        double totalPay = *CalcFiscalYearPay(in).TotalPay;
        std::uniform_int_distribution<std::size_t> row(0, in.History.size() - 1);
        // A draw of -1 stands for a blank award; the others are cents, up to 2000.00.
        std::uniform_int_distribution<int> cents(-1, 200000);
        for (int i = 0; i < 300; ++i) {
            const int c = cents(rng);
            EditAward(in, totalPay, row(rng), c < 0 ? std::nullopt : std::optional<double>(c / 100.0));
            // The running total is carried through all 300 edits and never reset, so an error in
            // one edit would stay visible in the later checks.
            QVERIFY2(totalPay == *CalcFiscalYearPay(in).TotalPay, qPrintable(QStringLiteral("edit %1").arg(i)));
        }
    }
};

}  // namespace salary::rules

// Stands outside the namespace because the macro defines main(), hence the qualified class name.
QTEST_APPLESS_MAIN(salary::rules::TestAward)
#include "test_award.moc"
