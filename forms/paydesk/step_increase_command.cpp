/*
 * Runs the step increase command on the employee on display. It reads the store's schedule, copies
 * the shown rows into records, lets calc::planStepIncreases decide what is due and carries the
 * planned changes into the cursor. Each exit with a message comes before the first write, so a
 * refusal or an empty plan changes no field. The writes sit between beginStep and endStep, and the
 * form is refreshed after them.
 */
#include "step_increase_command.h"

#include "forms/salary/salary_form.h"

#include "calc/days.h"
#include "calc/step_increases.h"
#include "calc/stored_schedule.h"
#include "host/record_cursor.h"
#include "host/services.h"

namespace salary::forms {
namespace {

const QString kTitle = QStringLiteral("Apply step increase");

QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The rows shown, edits not yet stored included.
model::Record shownRow(const host::RecordCursor& c, model::TableId table) {
    // Goes by the table's own field list, so a field added to the table is carried along without a
    // change here.
    model::Record r = model::Record::blank(table);
    for (const model::FieldDef& f : model::table(table).fields)
        r.setValue(QString::fromLatin1(f.name), c.value(table, QString::fromLatin1(f.name)));
    return r;
}

std::vector<model::Record> shownHistory(const host::RecordCursor& c) {
    std::vector<model::Record> rows;
    // The order matters to the plan: of two rows on one day, the later in this list supplies PD#
    // and the codes.
    for (const int row : c.historyRowsInOrder()) {
        model::Record r = model::Record::blank(model::TableId::Salhist);
        for (const model::FieldDef& f : model::table(model::TableId::Salhist).fields)
            r.setValue(QString::fromLatin1(f.name), c.historyValue(row, QString::fromLatin1(f.name)));
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

void ApplyStepIncrease(SalaryForm& form) {
    host::RecordCursor& cursor = form.cursor();
    // ensureCurrent is asked only when there is a record; either failure ends the command without
    // a message from here.
    if (!cursor.hasRecord() || !form.ensureCurrent())
        return;
    QString error;
    const auto schedule = calc::storedSchedule(cursor.store(), &error);
    if (!schedule) {
        host::services().MsgInfo(kTitle, QStringLiteral("The pay schedule cannot be read: %1").arg(error));
        return;
    }
    // Handled apart from a failed read, as an empty schedule is read without an error.
    if (schedule->Rows().empty()) {
        host::services().MsgInfo(kTitle, QStringLiteral("The store has no pay schedule. A holder of the update right "
                                                        "brings one in with salary schedule import FILE."));
        return;
    }
    const model::Record salary = shownRow(cursor, model::TableId::Salary);
    const model::Record personal = shownRow(cursor, model::TableId::Salpers);
    const QDate today = host::services().Today();
    const calc::StepIncreasePlan plan =
        calc::planStepIncreases(*schedule, salary, &personal, shownHistory(cursor), calc::rulesDay(today));
    // Tested before the changes: a refused plan is not applied even if it holds some, and one
    // without any is not reported as merely not due.
    if (plan.due.Refusal) {
        host::services().MsgInfo(kTitle, QStringLiteral("No step increase can be given: %1 (due %2).")
                                             .arg(textOf(rules::StepRefusalText(plan.due.Refusal->Reason)),
                                                  calc::qtDay(plan.due.Refusal->Due).toString(Qt::ISODate)));
        return;
    }
    if (plan.changes.empty()) {
        host::services().MsgInfo(kTitle, QStringLiteral("No step increase is due by %1.").arg(today.toString(Qt::ISODate)));
        return;
    }
    // One step of undo: the rows inserted and every value filled in.
    cursor.beginStep();
    for (const model::RowChange& c : plan.changes) {
        // Writes just the three fields the plan alters, so the other SALARY values are not
        // touched.
        if (c.kind == model::RowChange::Kind::Update) {
            for (const char* f : {"PAY_STEP", "DATE_this_step", "DATE_NEXT_step"})
                cursor.setValue(model::TableId::Salary, QLatin1String(f), c.after.value(QLatin1String(f)));
            continue;
        }
        // Leaves the loop rather than the function, so that endStep still closes the step. The
        // SALARY update is last in the plan, so PAY_STEP is not raised when a history row could
        // not be inserted.
        if (!cursor.insertHistoryRow().ok())
            break;
        // Read after the insert, counting on the new row being the current one.
        const int row = cursor.historyIndex();
        // Blank values of the planned row are written too, replacing anything the insert filled
        // in; NAME alone is left as the insert made it.
        for (const model::FieldDef& f : model::table(model::TableId::Salhist).fields)
            if (QLatin1String(f.name) != QLatin1String("NAME"))
                cursor.setHistoryValue(row, QString::fromLatin1(f.name), c.after.value(QString::fromLatin1(f.name)));
    }
    cursor.endStep();
    form.refreshFields();
    form.showWhetherStored();
}

}  // namespace salary::forms
