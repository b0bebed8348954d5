#pragma once

#include "rules/calendar.h"
#include "rules/pay_schedule.h"

#include <optional>
#include <string_view>
#include <vector>

namespace salary::rules {

// Step increases by the pay schedule.
//
// The waiting periods: an employee's next increase falls due on DATE_NEXT_step. On
// that day the employee moves up one step, at the rate the schedule has in force for
// the grade and the new step on that day; the day becomes DATE_this_step, and the
// next increase falls due the new step's waiting weeks later (7 days each, counted
// from the due day: due on a Monday, 52 weeks later is a Monday again; Feb 29 needs
// no rule of its own). A step whose waiting weeks are 0 is the grade's top step: no
// increase follows it, and DATE_NEXT_step becomes blank. A blank DATE_NEXT_step has
// no increase due.
//
// An increase is due by the as-of day when its due day is on or before it; one long
// overdue may bring several, each dated on its own due day at the rate in force then.
// DOS is the last day in service: an increase due on that day is still granted, one
// due after it is not.

// Why an increase that falls due cannot be granted; the increases after it are not
// looked at.
enum class StepRefusalReason {
    SeparatedBefore,      // DOS is before the due day
    StepNotANumber,       // PAY_STEP is not one or two digits
    NextStepNotAfterThis, // DATE_NEXT_step is on or before DATE_this_step
    StepWouldPass99,      // the employee is at step 99
    NotCovered,           // the schedule has no rate for the grade and new step on the due day
};

struct StepRefusal {
    StepRefusalReason Reason = StepRefusalReason::NotCovered;
    Date Due;      // of the increase refused
    int Step = 0;  // the step it would have given; 0 when PAY_STEP is not a number
    friend bool operator==(const StepRefusal&, const StepRefusal&) = default;
};

// A sentence for a list of the employees whose increase was refused.
std::string_view StepRefusalText(StepRefusalReason reason);

struct StepIncrease {
    Date Due;
    int Step = 0;                          // the new PAY_STEP
    std::int64_t AnnualCents = 0;          // the schedule's rate for the grade and new step on Due
    Date DATE_this_step;                   // Due
    std::optional<Date> DATE_NEXT_step;    // Due + the new step's waiting weeks; blank at the top step
    friend bool operator==(const StepIncrease&, const StepIncrease&) = default;
};

struct StepIncreaseInputs {
    std::string_view PAY_GRADE;
    std::string_view PAY_STEP;
    std::optional<Date> DATE_this_step;
    std::optional<Date> DATE_NEXT_step;
    std::optional<Date> DOS;
    Date AsOf;
};

struct StepIncreases {
    std::vector<StepIncrease> Due;      // in due order, each from the one before
    std::optional<StepRefusal> Refusal; // the first increase due that cannot be granted
};

// The increases due by in.AsOf, by the rule above.
StepIncreases DueStepIncreases(const PaySchedule& schedule, const StepIncreaseInputs& in);

// The employee's next increase whenever it falls due (the first one the rule gives
// as of DATE_NEXT_step); empty, with no refusal, when DATE_NEXT_step is blank.
StepIncreases NextStepIncrease(const PaySchedule& schedule, const StepIncreaseInputs& in);

// A schedule taking effect on a day, for one employee: the row of the employee's
// grade and step effective exactly on that day. Empty, with no refusal, when the
// schedule has no such row; refused when PAY_STEP is not a number or DOS is before
// the day.
struct ScheduleChange {
    const PayScheduleRow* Row = nullptr;
    std::optional<StepRefusal> Refusal;
};
ScheduleChange ScheduleChangeOn(const PaySchedule& schedule, std::string_view PAY_GRADE, std::string_view PAY_STEP,
                                std::optional<Date> DOS, Date effective);

}  // namespace salary::rules
