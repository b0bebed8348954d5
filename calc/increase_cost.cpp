/*
 * Prices the next step increase from its due day to the end of that fiscal year or to DOS. The
 * step rule picks the increase, its annual rate gives a daily rate in cents, and the workdays in
 * the span multiply it. The history serves only to find the earlier rate, for the added cost.
 */
#include "increase_cost.h"

#include "model/date_values.h"
#include "rules/money.h"
#include "step_increases.h"

#include <algorithm>

namespace salary::calc {
namespace {

// The PerDay paid the day before: the last row dated before the day whose PerDay is
// not blank (a blank rate does not change the rate).
std::optional<std::int64_t> perDayBefore(const std::vector<model::Record>& history, rules::Date day) {
    std::optional<rules::Date> latest;
    std::optional<std::int64_t> perDay;
    for (const model::Record& h : history) {
        const auto d = model::dayOf(h.value(QStringLiteral("Date_History")));
        const auto rate = model::numberOf(h.value(QStringLiteral("PerDay")));
        // Of several rows on the same date the last in the list wins, because of >=. Rows dated on
        // the day itself are left out.
        if (d && rate && *d < day && (!latest || *d >= *latest)) {
            latest = d;
            perDay = rules::ToCents(*rate);
        }
    }
    return perDay;
}

}  // namespace

std::optional<IncreaseCost> nextIncreaseCost(const rules::PaySchedule& schedule, const model::Record& salary,
                                             const model::Record* personal, const std::vector<model::Record>& history,
                                             std::optional<rules::StepRefusal>* refusal) {
    const StepFields fields = StepFields::of(salary, personal);
    const rules::StepIncreases next = rules::NextStepIncrease(schedule, fields.inputs({}));
    // Also cleared when an increase is found, so that no reason from an earlier call remains.
    if (refusal)
        *refusal = next.Due.empty() ? next.Refusal : std::nullopt;
    if (next.Due.empty())
        return std::nullopt;
    IncreaseCost cost;
    cost.increase = next.Due.front();
    cost.rates = RatesFromSalary(cost.increase.AnnualCents);
    cost.through = rules::FiscalYearOf(cost.increase.Due).FiscalStop;
    if (fields.DOS)
        cost.through = std::min(cost.through, *fields.DOS);
    cost.workdays = rules::CountWorkdays(cost.increase.Due, cost.through);
    cost.costCents = rules::MulCents(cost.rates.PerDay, cost.workdays);
    // At 20000 cents a day after 19500, ten workdays cost 200000 and add 5000.
    if (const auto before = perDayBefore(history, cost.increase.Due))
        cost.addedCents = rules::MulCents(cost.rates.PerDay - *before, cost.workdays);
    return cost;
}

}  // namespace salary::calc
