#pragma once

#include "model/record.h"
#include "pay_rates.h"
#include "rules/pay_schedule.h"
#include "rules/step_increase.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace salary::calc {

// An employee's next step increase and what it costs up to the end of its fiscal year.
struct IncreaseCost {
    rules::StepIncrease increase;  // due day, new step, the schedule's annual rate, new step dates
    PayRates rates;                // RatesFromSalary(increase.AnnualCents)
    rules::Date through;           // September 30 of the due day's fiscal year, or DOS when earlier
    int workdays = 0;              // from the due day to through, both included
    std::int64_t costCents = 0;    // rates.PerDay x workdays
    // (rates.PerDay - the PerDay in force before the due day) x workdays: the history's
    // last rate dated before the due day, to the cent. Empty when the history has none.
    std::optional<std::int64_t> addedCents;
};

// The next increase whenever it falls due (DATE_NEXT_step, as the step rule takes it)
// and its cost. Empty when DATE_NEXT_step is blank or the increase is refused; then
// *refusal, when given, holds the rule's reason or nothing.
std::optional<IncreaseCost> nextIncreaseCost(const rules::PaySchedule& schedule, const model::Record& salary,
                                             const model::Record* personal, const std::vector<model::Record>& history,
                                             std::optional<rules::StepRefusal>* refusal = nullptr);

}  // namespace salary::calc
