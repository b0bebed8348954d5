#pragma once

#include "model/record.h"
#include "model/store.h"
#include "rules/pay_schedule.h"
#include "rules/step_increase.h"

#include <optional>
#include <string>
#include <vector>

namespace salary::calc {

// What the step rules read of an employee's stored rows: PAY_GRADE, PAY_STEP,
// DATE_this_step and DATE_NEXT_step of SALARY, DOS of SALPERS (personal may be null).
struct StepFields {
    std::string PAY_GRADE, PAY_STEP;
    std::optional<rules::Date> DATE_this_step, DATE_NEXT_step, DOS;

    static StepFields of(const model::Record& salary, const model::Record* personal);
    rules::StepIncreaseInputs inputs(rules::Date asOf) const;  // refers to this object's texts
};

// The new SALHIST row for a rate from a day on: the annual rate as Salary_History,
// PerHr, PerDay, PerWeek and PerPeriod from it by RatesFromSalary, PD# and the three
// codes of the employee's last row dated on or before the day (blank when there is
// none), no award; Remarks say why the row is there.
model::Record historyRowFor(const QString& name, const std::vector<model::Record>& history, rules::Date day,
                            std::int64_t annualCents, const QString& remarks);

// The increases due by asOf, as the rows to store: a SALHIST row dated on each due
// day at the schedule's rate, and the SALARY row with PAY_STEP raised and
// DATE_this_step and DATE_NEXT_step those of the last increase.
struct StepIncreasePlan {
    rules::StepIncreases due;               // what the rule gave, refusal included
    std::vector<model::RowChange> changes;  // the SALHIST inserts in due order, then the SALARY update; none when nothing is due
};
StepIncreasePlan planStepIncreases(const rules::PaySchedule& schedule, const model::Record& salary,
                                   const model::Record* personal, const std::vector<model::Record>& history,
                                   rules::Date asOf);

// A schedule taking effect on a day: a SALHIST row dated on it at the rate of the
// employee's grade and step, when the schedule has a row for them effective that day.
// PAY_STEP and the step dates stay as they are.
struct ScheduleChangePlan {
    rules::ScheduleChange change;           // the schedule's row (points into schedule) or the refusal
    std::vector<model::RowChange> changes;  // the one SALHIST insert; none when not covered or refused
};
ScheduleChangePlan planScheduleChange(const rules::PaySchedule& schedule, const model::Record& salary,
                                      const model::Record* personal, const std::vector<model::Record>& history,
                                      rules::Date effective);

}  // namespace salary::calc
