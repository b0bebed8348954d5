#include "rules/fiscal_pay.h"

#include "rules/money.h"
#include "rules/paid_days.h"

#include <algorithm>
#include <cstdint>

namespace salary::rules {

namespace {

// Pay in cents on either side of Start_Date, kept apart for the two percentages.
struct PaySplit {
    std::int64_t BeforeStart = 0;
    std::int64_t FromStart = 0;
};

// Pays rateCents for every workday of [first, last] that lies in the paid days.
void PayRange(PaySplit& pay, std::int64_t rateCents, Date first, Date last, const PaidDays& paid,
              std::optional<Date> startDate)
{
    first = std::max(first, paid.First);
    last = std::min(last, paid.Last);
    if (first > last)
        return;
    if (!startDate) {
        pay.BeforeStart = AddCents(pay.BeforeStart, MulCents(rateCents, CountWorkdays(first, last)));
        return;
    }
    pay.BeforeStart =
        AddCents(pay.BeforeStart, MulCents(rateCents, CountWorkdays(first, std::min(last, DayBefore(*startDate)))));
    pay.FromStart = AddCents(pay.FromStart, MulCents(rateCents, CountWorkdays(std::max(first, *startDate), last)));
}

void CalcTotals(const FiscalYearPayInputs& in, const PaidDays& paid, FiscalYearPay& out)
{
    PaySplit pay;
    std::int64_t awardCents = 0;
    struct Rate {
        Date From;
        std::int64_t Cents;
    };
    std::optional<Rate> current;
    for (const HistoryRow& row : in.History) {
        if (!row.Date_History)
            continue;
        const Date date = *row.Date_History;
        if (row.PerDay) {
            if (current)
                PayRange(pay, current->Cents, current->From, DayBefore(date), paid, in.Start_Date);
            current = Rate{date, ToCents(*row.PerDay)};
        }
        if (row.Award_Amount && paid.Contains(date))
            awardCents = AddCents(awardCents, ToCents(*row.Award_Amount));
    }
    if (current)
        PayRange(pay, current->Cents, current->From, paid.Last, paid, in.Start_Date);

    out.TotalPay = FromCents(AddCents(AddCents(pay.BeforeStart, pay.FromStart), awardCents));
    const CentsAtPercent net[] = {{pay.BeforeStart, in.Net_Pay1.value_or(0)}, {pay.FromStart, in.Net_Pay2.value_or(0)}};
    out.TotalNet = FromCents(PercentOfCents(net));
}

// Walks the rows from the last, so each row knows the date of the next dated row.
void CalcRowAmounts(const std::vector<HistoryRow>& history, const PaidDays& paid, FiscalYearPay& out)
{
    out.Total_Paid.assign(history.size(), std::nullopt);
    Date rowLast = paid.Last;
    for (std::size_t i = history.size(); i-- > 0;) {
        const HistoryRow& row = history[i];
        if (!row.Date_History)
            continue;
        const Date date = *row.Date_History;
        const std::int64_t award = ToCents(row.Award_Amount.value_or(0));
        out.Total_Paid[i] =
            FromCents(award != 0 ? award : CentsTimes(row.PerDay.value_or(0), CountWorkdays(date, rowLast)));
        rowLast = std::min(DayBefore(date), paid.Last);
    }
}

} // namespace

FiscalYearPay CalcFiscalYearPay(const FiscalYearPayInputs& inputs)
{
    FiscalYearPay result;
    const PaidDays paid = PaidDaysOf(inputs.DOS, inputs.Today);
    if (!inputs.History.empty())
        CalcTotals(inputs, paid, result);
    CalcRowAmounts(inputs.History, paid, result);
    return result;
}

} // namespace salary::rules
