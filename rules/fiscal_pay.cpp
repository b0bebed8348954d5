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

// The index of the next dated row after each row; rows.size() for none.
std::vector<std::size_t> NextDated(const std::vector<HistoryRow>& history)
{
    std::vector<std::size_t> next(history.size());
    std::size_t after = history.size();
    for (std::size_t i = history.size(); i-- > 0;) {
        next[i] = after;
        if (history[i].Date_History)
            after = i;
    }
    return next;
}

void CalcTotals(const FiscalYearPayInputs& in, const PaidDays& paid, FiscalYearPay& out)
{
    const std::size_t n = in.History.size();
    const std::vector<std::size_t> next = NextDated(in.History);
    std::vector<PaySplit> pay(n);
    out.Paid.assign(n, RowPay{});
    std::optional<std::int64_t> rateCents;
    for (std::size_t i = 0; i < n; ++i) {
        const HistoryRow& row = in.History[i];
        if (!row.Date_History)
            continue;
        const Date date = *row.Date_History;
        if (row.PerDay)
            rateCents = ToCents(*row.PerDay);
        // A row without a rate of its own pays its days at the rate before it.
        const Date last = next[i] < n ? DayBefore(*in.History[next[i]].Date_History) : paid.Last;
        if (rateCents)
            PayRange(pay[i], *rateCents, date, last, paid, in.Start_Date);
        out.Paid[i].SalaryCents = AddCents(pay[i].BeforeStart, pay[i].FromStart);
        if (row.Award_Amount && paid.Contains(date))
            out.Paid[i].AwardCents = ToCents(*row.Award_Amount);
    }

    std::vector<CentsAtPercent> net;
    net.reserve(2 * n);
    for (const PaySplit& p : pay) {
        net.push_back({p.BeforeStart, in.Net_Pay1.value_or(0)});
        net.push_back({p.FromStart, in.Net_Pay2.value_or(0)});
    }
    std::vector<std::int64_t> shares(net.size());
    PercentOfCentsShares(net, shares);

    std::int64_t totalPay = 0, totalNet = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out.Paid[i].NetCents = AddCents(shares[2 * i], shares[2 * i + 1]);
        totalPay = AddCents(totalPay, AddCents(out.Paid[i].SalaryCents, out.Paid[i].AwardCents));
        totalNet = AddCents(totalNet, out.Paid[i].NetCents);
    }
    out.TotalPay = FromCents(totalPay);
    out.TotalNet = FromCents(totalNet);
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
