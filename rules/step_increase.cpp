/*
 * Walks an employee's step increases forward through a pay schedule, and separately finds the row
 * that takes effect for the employee on a given day. DueStepIncreases carries the step, its date
 * and the next due day from pass to pass, so each increase builds on the one before. The first
 * that cannot be granted ends the walk and is returned beside those already granted.
 * NextStepIncrease runs the same walk with a nearer as-of day.
 */
#include "step_increase.h"

namespace salary::rules {

std::string_view StepRefusalText(StepRefusalReason reason)
{
    switch (reason) {
    case StepRefusalReason::SeparatedBefore: return "separated before the increase falls due";
    case StepRefusalReason::StepNotANumber: return "the pay step is not one or two digits";
    case StepRefusalReason::NextStepNotAfterThis: return "the next step's date is not after this step's";
    case StepRefusalReason::StepWouldPass99: return "the pay step is 99, the highest there is";
    case StepRefusalReason::NotCovered: return "the pay schedule has no rate for the grade and step";
    }
    return {};
}

StepIncreases DueStepIncreases(const PaySchedule& schedule, const StepIncreaseInputs& in)
{
    using namespace std::chrono;
    StepIncreases result;
    const std::optional<int> stored = StepNumber(in.PAY_STEP);
    std::optional<Date> due = in.DATE_NEXT_step;
    std::optional<Date> thisStep = in.DATE_this_step;
    // The 0 only fills in for an unreadable step; the loop stops before granting anything from it.
    int step = stored.value_or(0);
    // Reads *due, so it may be called only while due holds a date, as it does inside the loop.
    const auto refuse = [&](StepRefusalReason reason, int to) { result.Refusal = StepRefusal{reason, *due, to}; };
    // Each pass moves one step up, so the loop ends by step 99 at the latest.
    while (due && *due <= in.AsOf) {
        if (in.DOS && *in.DOS < *due) {
            refuse(StepRefusalReason::SeparatedBefore, stored ? step + 1 : 0);
            break;
        }
        if (!stored) {
            refuse(StepRefusalReason::StepNotANumber, 0);
            break;
        }
        // Only the dates passed in can fail this: after a pass, due lies at least a week beyond
        // thisStep.
        if (thisStep && *due <= *thisStep) {
            refuse(StepRefusalReason::NextStepNotAfterThis, step + 1);
            break;
        }
        if (step >= kMaxStep) {
            refuse(StepRefusalReason::StepWouldPass99, step + 1);
            break;
        }
        // Looked up on the due day, not on AsOf, so an overdue increase gets the rate of its own
        // time.
        const PayScheduleRow* row = schedule.InForce(in.PAY_GRADE, step + 1, *due);
        if (!row) {
            refuse(StepRefusalReason::NotCovered, step + 1);
            break;
        }
        ++step;
        std::optional<Date> next;
        // 52 weeks are 364 days: due 2024-01-01, the next falls on 2024-12-30. With 0 weeks next
        // stays empty and the loop ends.
        if (row->WaitingWeeks > 0)
            next = Date{sys_days{*due} + weeks{row->WaitingWeeks}};
        result.Due.push_back({*due, step, row->AnnualCents, *due, next});
        thisStep = due;
        due = next;
    }
    return result;
}

StepIncreases NextStepIncrease(const PaySchedule& schedule, const StepIncreaseInputs& in)
{
    if (!in.DATE_NEXT_step)
        return {};
    StepIncreaseInputs next = in;
    // Replaces the caller's AsOf. The increase after this one is due at least a week later, so at
    // most one comes back.
    next.AsOf = *in.DATE_NEXT_step;
    return DueStepIncreases(schedule, next);
}

ScheduleChange ScheduleChangeOn(const PaySchedule& schedule, std::string_view PAY_GRADE, std::string_view PAY_STEP,
                                std::optional<Date> DOS, Date effective)
{
    const std::optional<int> step = StepNumber(PAY_STEP);
    if (!step)
        return {nullptr, StepRefusal{StepRefusalReason::StepNotANumber, effective, 0}};
    const PayScheduleRow* row = schedule.EffectiveOn(PAY_GRADE, *step, effective);
    // Comes before the DOS check, so a separated employee whose rate does not change is not
    // reported as refused.
    if (!row)
        return {};
    if (DOS && *DOS < effective)
        return {nullptr, StepRefusal{StepRefusalReason::SeparatedBefore, effective, *step}};
    return {row, std::nullopt};
}

}  // namespace salary::rules
