#include "cost_over_days.h"

#include "employee_calc.h"
#include "rules/money.h"

#include <algorithm>

namespace salary::calc {
namespace {

void add(rules::RowPay& into, const rules::RowPay& more, int sign) {
    into.SalaryCents = rules::AddCents(into.SalaryCents, sign * more.SalaryCents);
    into.NetCents = rules::AddCents(into.NetCents, sign * more.NetCents);
    into.AwardCents = rules::AddCents(into.AwardCents, sign * more.AwardCents);
}

// Adds sign x what each row pays from FiscalStart of day's year to day into *paid.
void addPaidTo(const model::EmployeeRows& rows, rules::Date day, const DueIncreases& due, int sign,
               std::vector<rules::RowPay>* paid) {
    rules::FiscalYearPayInputs in = PayInputsOf(rows, day);
    // owner[i]: the stored row that input row i is charged to.
    std::vector<std::size_t> owner(in.History.size());
    for (std::size_t i = 0; i < owner.size(); ++i)
        owner[i] = i;
    for (const DueIncrease& d : due) {
        // Before the first dated row later than the increase: the history stays in date order.
        const auto at = std::find_if(in.History.begin(), in.History.end(), [&d](const rules::HistoryRow& h) {
            return !h.Date_History || *h.Date_History > d.Date;
        });
        const auto index = static_cast<std::size_t>(at - in.History.begin());
        const std::size_t chargedTo = index == 0 ? 0 : owner[index - 1];
        in.History.insert(at, rules::HistoryRow{d.Date, d.PerDay, std::nullopt});
        owner.insert(owner.begin() + static_cast<std::ptrdiff_t>(index), chargedTo);
    }
    const rules::FiscalYearPay pay = rules::CalcFiscalYearPay(in);
    for (std::size_t i = 0; i < pay.Paid.size(); ++i)
        add((*paid)[owner[i]], pay.Paid[i], sign);
}

}  // namespace

std::vector<rules::RowPay> RowsPaidBetween(const model::EmployeeRows& rows, rules::Date first, rules::Date last,
                                           const DueIncreases& due) {
    std::vector<rules::RowPay> paid(rows.history.size());
    if (first > last || rows.history.empty())
        return paid;
    addPaidTo(rows, last, due, 1, &paid);
    if (first > rules::FiscalYearOf(last).FiscalStart)
        addPaidTo(rows, rules::DayBefore(first), due, -1, &paid);
    return paid;
}

}  // namespace salary::calc
