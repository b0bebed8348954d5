/*
 * Converts the pay schedule between the store's entries and the form the rules work on.
 * storedSchedule reads the entries and hands them to scheduleOf, where PaySchedule::Make accepts
 * or rejects them; entriesOf goes the other way. A failure comes back as an empty optional, with
 * the reason in *error.
 */
#include "stored_schedule.h"

#include "model/date_values.h"

namespace salary::calc {

std::vector<model::PayScheduleEntry> entriesOf(const rules::PaySchedule& schedule) {
    std::vector<model::PayScheduleEntry> entries;
    for (const rules::PayScheduleRow& r : schedule.Rows())
        entries.push_back({QString::fromStdString(r.Grade), r.Step, model::fromYmd(r.Effective), r.AnnualCents,
                           r.WaitingWeeks});
    return entries;
}

std::optional<rules::PaySchedule> scheduleOf(const std::vector<model::PayScheduleEntry>& entries, QString* error) {
    std::vector<rules::PayScheduleRow> rows;
    // One row per entry in the same order, so that a problem's row number is also the index of the
    // entry it names.
    for (const model::PayScheduleEntry& e : entries)
        rows.push_back({e.grade.toStdString(), e.step, model::toYmd(e.effective), e.annualCents, e.waitingWeeks});
    std::vector<rules::ScheduleProblem> problems;
    auto schedule = rules::PaySchedule::Make(rows, &problems);
    if (!schedule && error) {
        // Relies on Make listing at least one problem whenever it gives no schedule.
        const rules::ScheduleProblem& p = problems.front();
        const model::PayScheduleEntry& e = entries.at(p.Row);
        const std::string_view why = rules::ScheduleFaultText(p.Fault);
        *error = QStringLiteral("The stored pay schedule's row of grade %1, step %2 from %3 cannot be taken: %4")
                     .arg(e.grade)
                     .arg(e.step)
                     .arg(e.effective.toString(Qt::ISODate), QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())));
    }
    return schedule;
}

std::optional<rules::PaySchedule> storedSchedule(const model::Store& store, QString* error) {
    const auto entries = store.paySchedule(error);
    // Only a failed read stops here; an empty list of entries still goes on to scheduleOf.
    if (!entries)
        return std::nullopt;
    return scheduleOf(*entries, error);
}

}  // namespace salary::calc
