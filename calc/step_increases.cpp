/*
 * Turns what the step and schedule rules decide into row changes for a caller to apply; nothing
 * here writes to a store. StepFields::of takes the values the rules read out of the stored rows,
 * and both plan functions pass them on to the rules. Each increase or schedule rate that comes
 * back becomes a SALHIST insert built by historyRowFor, which works out the rates and borrows PD#
 * and the codes through rowBefore. Step increases also end in an update of the SALARY row, while a
 * schedule change leaves that row alone.
 */
#include "step_increases.h"

#include "model/date_values.h"
#include "pay_rates.h"
#include "rules/money.h"

namespace salary::calc {
namespace {

using model::dayOf;
using model::fromYmd;

// The row whose PD# and codes a new row dated on the day carries: the last one dated
// on or before it, the later of two on one day as the history gives them.
const model::Record* rowBefore(const std::vector<model::Record>& history, rules::Date day) {
    // Points into the caller's vector, so the result is good only while history is neither changed
    // nor destroyed.
    const model::Record* before = nullptr;
    std::optional<rules::Date> beforeDay;
    for (const model::Record& h : history) {
        const auto d = dayOf(h.value(QStringLiteral("Date_History")));
        // The whole history is scanned, so it need not be sorted, and a row without a day is
        // passed over. The >= lets the later of two equal dates win: with rows of 1 March, 1 June
        // and 1 June, 15 May gives the March row and 1 July the second June row.
        if (d && *d <= day && (!beforeDay || *d >= *beforeDay)) {
            before = &h;
            beforeDay = d;
        }
    }
    return before;
}

QString dayText(rules::Date d) { return fromYmd(d).toString(u"yyyy-MM-dd"); }

}  // namespace

StepFields StepFields::of(const model::Record& salary, const model::Record* personal) {
    return {salary.value(QStringLiteral("PAY_GRADE")).toString().toStdString(),
            salary.value(QStringLiteral("PAY_STEP")).toString().toStdString(),
            dayOf(salary.value(QStringLiteral("DATE_this_step"))),
            dayOf(salary.value(QStringLiteral("DATE_NEXT_step"))),
            personal ? dayOf(personal->value(QStringLiteral("DOS"))) : std::nullopt};
}

rules::StepIncreaseInputs StepFields::inputs(rules::Date asOf) const {
    return {PAY_GRADE, PAY_STEP, DATE_this_step, DATE_NEXT_step, DOS, asOf};
}

model::Record historyRowFor(const QString& name, const std::vector<model::Record>& history, rules::Date day,
                            std::int64_t annualCents, const QString& remarks) {
    model::Record row = model::Record::blank(model::TableId::Salhist);
    row.setValue(QStringLiteral("NAME"), name);
    row.setValue(QStringLiteral("Date_History"), fromYmd(day));
    const PayRates rates = RatesFromSalary(annualCents);
    row.setValue(QStringLiteral("Salary_History"), rules::FromCents(annualCents));
    row.setValue(QStringLiteral("PerHr"), rules::FromCents(rates.PerHr));
    row.setValue(QStringLiteral("PerDay"), rules::FromCents(rates.PerDay));
    row.setValue(QStringLiteral("PerWeek"), rules::FromCents(rates.PerWeek));
    row.setValue(QStringLiteral("PerPeriod"), rules::FromCents(rates.PerPeriod));
    if (const model::Record* before = rowBefore(history, day))
        for (const QString& field : {QStringLiteral("PD#"), QStringLiteral("Fund_Code"), QStringLiteral("Program_Code"),
                                    QStringLiteral("Org_Code")})
            row.setValue(field, before->value(field));
    row.setValue(QStringLiteral("Remarks"), remarks);
    return row;
}

StepIncreasePlan planStepIncreases(const rules::PaySchedule& schedule, const model::Record& salary,
                                   const model::Record* personal, const std::vector<model::Record>& history,
                                   rules::Date asOf) {
    const StepFields fields = StepFields::of(salary, personal);
    // The inputs refer to the texts inside fields, so fields is a named local that lives through
    // the call.
    StepIncreasePlan plan{rules::DueStepIncreases(schedule, fields.inputs(asOf)), {}};
    // The code below takes back() of the list and needs at least one increase. A refusal that
    // comes with no increase also leaves here, kept in plan.due.
    if (plan.due.Due.empty())
        return plan;
    // Each row looks for its codes in the history passed in, not among the rows planned in earlier
    // turns.
    for (const rules::StepIncrease& i : plan.due.Due) {
        const QString step = QString::fromStdString(rules::StepText(i.Step, fields.PAY_STEP));
        plan.changes.push_back({model::RowChange::Kind::Insert, {},
                                historyRowFor(salary.name(), history, i.Due, i.AnnualCents,
                                              QStringLiteral("Step increase to step %1").arg(step))});
    }
    // SALARY only gets the state after the last increase: from step 3 with steps 4 and 5 due,
    // there are two history rows but one update, straight to step 5.
    const rules::StepIncrease& last = plan.due.Due.back();
    model::Record after = salary;
    after.setValue(QStringLiteral("PAY_STEP"), QString::fromStdString(rules::StepText(last.Step, fields.PAY_STEP)));
    after.setValue(QStringLiteral("DATE_this_step"), fromYmd(last.DATE_this_step));
    // With no further step date an empty value is written, so the old DATE_NEXT_step does not stay
    // behind.
    after.setValue(QStringLiteral("DATE_NEXT_step"),
                   last.DATE_NEXT_step ? QVariant(fromYmd(*last.DATE_NEXT_step)) : QVariant());
    plan.changes.push_back({model::RowChange::Kind::Update, salary, after});
    return plan;
}

ScheduleChangePlan planScheduleChange(const rules::PaySchedule& schedule, const model::Record& salary,
                                      const model::Record* personal, const std::vector<model::Record>& history,
                                      rules::Date effective) {
    const StepFields fields = StepFields::of(salary, personal);
    ScheduleChangePlan plan{rules::ScheduleChangeOn(schedule, fields.PAY_GRADE, fields.PAY_STEP, fields.DOS, effective),
                            {}};
    // plan.change.Row stays in the returned plan as a pointer, so the schedule passed in must
    // outlive the plan.
    if (plan.change.Row)
        plan.changes.push_back({model::RowChange::Kind::Insert, {},
                                historyRowFor(salary.name(), history, effective, plan.change.Row->AnnualCents,
                                              QStringLiteral("Pay schedule of %1").arg(dayText(effective)))});
    return plan;
}

}  // namespace salary::calc
