/*
 * Plans pay step changes for the whole staff and stores them in one go, with a report of what
 * happened. applySchedule rebuilds records from the raw values of each page, has calc plan each
 * employee, and gathers the row changes in one list that reaches Store::apply only after the last
 * page. runApplyCommand settles the user's right and the schedule first, then prints the report
 * that applySchedule filled. A dry run takes the same path up to the store call, so its counts are
 * those of the plans.
 */
#include "step_apply.h"

#include "calc/step_increases.h"
#include "calc/stored_schedule.h"
#include "model/date_values.h"
#include "model/employee_pages.h"
#include "model/write_results.h"
#include "rules/money.h"

namespace salary::app {
namespace {

// Bounds the rows read at a time; the planned changes still pile up over all pages until the one
// apply.
constexpr int kPage = 500;

// Names come in the order of the table's definition, and recordOf relies on that order to put
// value i into field i.
QStringList allFields(model::TableId id) {
    QStringList names;
    for (const model::FieldDef& f : model::table(id).fields)
        names << QString::fromLatin1(f.name);
    return names;
}

// Every field of SALARY, which the update compares with the stored row, and of
// SALHIST, whose codes a new row carries; of SALPERS only DOS.
model::BatchFields readFields() {
    model::BatchFields f;
    f.salary = allFields(model::TableId::Salary);
    // applySchedule reads DOS as the first personal value, so a field put in front of it here
    // would be taken for DOS there.
    f.salpers = {QStringLiteral("DOS")};
    f.salhist = allFields(model::TableId::Salhist);
    return f;
}

// Expects the values in allFields order and no more of them than the table has fields, as the
// index is not checked; fields past a shorter list stay blank.
model::Record recordOf(model::TableId id, const QVariantList& values) {
    model::Record r = model::Record::blank(id);
    for (qsizetype i = 0; i < values.size(); ++i)
        r.values[static_cast<std::size_t>(i)] = values[i];
    return r;
}

QString dayText(rules::Date d) { return model::fromYmd(d).toString(Qt::ISODate); }
QString amountText(std::int64_t cents) { return QString::number(rules::FromCents(cents), 'f', 2); }

// A string_view need not end in a null character, so its length is passed along.
QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString refusalLine(const QString& name, const rules::StepRefusal& r) {
    // One arg call with all three texts fills the markers in a single pass, so a name that happens
    // to hold %2 is printed as it stands.
    return QStringLiteral("%1: %2 (due %3)").arg(name, textOf(rules::StepRefusalText(r.Reason)), dayText(r.Due));
}

}  // namespace

// Adds to the report without clearing it, so the caller passes a fresh one. The report is filled
// while planning, before anything is stored: after a failed result it lists plans, not stored
// rows.
model::WriteResult applySchedule(model::Store& store, const rules::PaySchedule& schedule, StepApply what, QDate day,
                                 bool dryRun, StepApplyReport* report) {
    const rules::Date ymd = model::toYmd(day);
    model::EmployeePages pages(store, readFields(), kPage);
    std::vector<model::RowChange> changes;
    std::vector<model::EmployeeRows> page;
    QString error;
    for (;;) {
        // A read that fails on a later page drops the plans of the earlier ones too, since none
        // has gone to the store yet.
        if (!pages.next(&page, &error))
            return model::failedWrite(error);
        if (page.empty())
            break;
        for (const model::EmployeeRows& rows : page) {
            ++report->employees;
            const model::Record salary = recordOf(model::TableId::Salary, rows.salary);
            model::Record personal = model::Record::blank(model::TableId::Salpers);
            // value(0) answers an invalid QVariant for an empty list, so an employee without
            // personal values gets no DOS instead of an index error.
            personal.setValue(QStringLiteral("DOS"), rows.personal.value(0));
            std::vector<model::Record> history;
            for (const QVariantList& h : rows.history)
                history.push_back(recordOf(model::TableId::Salhist, h));
            std::vector<model::RowChange> planned;
            if (what == StepApply::DueIncreases) {
                calc::StepIncreasePlan plan = calc::planStepIncreases(schedule, salary, &personal, history, ymd);
                // A refusal drops the whole plan, including any increases listed in it: the
                // employee counts as read, not as changed.
                if (plan.due.Refusal) {
                    report->refused << refusalLine(rows.name, *plan.due.Refusal);
                    continue;
                }
                // One employee can have several increases due and then gets a line for each, so
                // there can be more done lines than changed employees.
                for (const rules::StepIncrease& i : plan.due.Due)
                    report->done << QStringLiteral("%1: step %2 from %3 at %4 a year; next step %5")
                                        .arg(rows.name, QString::number(i.Step), dayText(i.Due), amountText(i.AnnualCents),
                                             i.DATE_NEXT_step ? dayText(*i.DATE_NEXT_step) : QStringLiteral("none (top step)"));
                planned = std::move(plan.changes);
            } else {
                calc::ScheduleChangePlan plan = calc::planScheduleChange(schedule, salary, &personal, history, ymd);
                if (plan.change.Refusal) {
                    report->refused << refusalLine(rows.name, *plan.change.Refusal);
                    continue;
                }
                // With neither a refusal nor a row there is nothing to tell; whether the employee
                // counts as changed is decided below by the planned changes alone.
                if (plan.change.Row)
                    report->done << QStringLiteral("%1: grade %2 step %3 at %4 a year from %5")
                                        .arg(rows.name, QString::fromStdString(plan.change.Row->Grade),
                                             QString::number(plan.change.Row->Step),
                                             amountText(plan.change.Row->AnnualCents), dayText(ymd));
                planned = std::move(plan.changes);
            }
            if (planned.empty())
                continue;
            ++report->changed;
            // Updates are stored along with the inserts but are not counted as history rows.
            for (model::RowChange& c : planned) {
                if (c.kind == model::RowChange::Kind::Insert)
                    ++report->historyRows;
                changes.push_back(std::move(c));
            }
        }
    }
    if (dryRun || changes.empty())
        return {};
    return store.apply(changes);
}

int runApplyCommand(model::Store& store, StepApply what, QDate day, bool dryRun, const QString& source,
                    QTextStream& out, QTextStream& err) {
    if (!dryRun && !store.actingUserMayUpdate()) {
        err << store.missingRightMessage(what == StepApply::DueIncreases ? QStringLiteral("apply step increases")
                                                                           : QStringLiteral("apply the pay schedule"))
            << "\n";
        return 1;
    }
    QString error;
    const auto schedule = calc::storedSchedule(store, &error);
    if (!schedule) {
        err << "The pay schedule cannot be read: " << error << "\n";
        return 1;
    }
    if (schedule->Rows().empty()) {
        err << "The store has no pay schedule; salary schedule import FILE brings one in.\n";
        return 1;
    }
    // Must come before applySchedule, whose store call logs the changes under this source.
    store.setChangeSource(source);
    StepApplyReport report;
    const model::WriteResult written = applySchedule(store, *schedule, what, day, dryRun, &report);
    if (!written.ok()) {
        err << written.message << "\nNothing was stored.\n";
        return 1;
    }
    // Reached only after a good result, so no line claims an increase that was not stored. Refused
    // employees do not alter the exit status.
    for (const QString& line : std::as_const(report.done))
        out << line << "\n";
    if (!report.refused.isEmpty()) {
        out << "Left as they are:\n";
        for (const QString& line : std::as_const(report.refused))
            out << "  " << line << "\n";
    }
    const QString rows = QStringLiteral("%1 history rows for %2 of %3 employees").arg(report.historyRows).arg(report.changed).arg(report.employees);
    out << (dryRun ? QStringLiteral("Would store %1 (dry run: nothing stored).").arg(rows) : QStringLiteral("Stored %1.").arg(rows))
        << "\n";
    return 0;
}

}  // namespace salary::app
