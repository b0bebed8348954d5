/*
 * Carries values between the cursor and the calculations. snapshotOf collects the wanted fields as
 * lists, calculateShown runs a calculation on them, and writeResults puts the results back. Fields
 * and rows are matched by position alone, so the field lists must be the same on both ways and the
 * history rows must not be moved, added or removed in between.
 */
#include "calc_inputs.h"

#include "salary_form.h"

#include "host/services.h"
#include "host/values.h"

namespace salary::forms {

RecordSnapshot snapshotOf(const host::RecordCursor& cursor, const model::BatchFields& fields) {
    RecordSnapshot snap;
    // Without a record the lists stay empty and current stays -1; calculateShown recognises this
    // by the empty salary list.
    if (!cursor.hasRecord())
        return snap;
    const host::TableLayout& tables = cursor.layout();
    // Values come out in the order of the names, which is how their readers tell them apart.
    const auto valuesOf = [](const QStringList& names, const auto& valueOf) {
        QVariantList values;
        values.reserve(names.size());
        for (const QString& n : names)
            values.push_back(valueOf(n));
        return values;
    };
    snap.rows.name = cursor.value(tables.master, tables.linkField).toString();
    snap.rows.salary = valuesOf(fields.salary, [&](const QString& n) { return cursor.value(tables.master, n); });
    snap.rows.personal = valuesOf(fields.salpers, [&](const QString& n) { return cursor.value(tables.detail, n); });
    for (const int row : cursor.historyRowsInOrder()) {
        // Taken before the push, the size is the index this row is about to get. If the ordered
        // screen rows are 2, 0, 1 and row 0 is current, current becomes 1 and screenRows[1] is 0.
        if (row == cursor.historyIndex())
            snap.current = static_cast<int>(snap.screenRows.size());
        snap.screenRows.push_back(row);
        snap.rows.history.push_back(valuesOf(fields.salhist, [&](const QString& n) { return cursor.historyValue(row, n); }));
        snap.rows.historyRowIds.push_back(cursor.historyRowId(row));
    }
    return snap;
}

bool writeResults(host::RecordCursor& cursor, const RecordSnapshot& snap, const model::BatchFields& fields,
                  const model::EmployeeResults& results, QString* error) {
    const model::TableId master = cursor.layout().master;
    // Stops at the shorter of the two lists. The first value the cursor refuses ends the writing,
    // and values written before it stay.
    for (int i = 0; i < results.salary.size() && i < fields.salaryResults.size(); ++i)
        if (!results.salary[i].isNull() && !cursor.setValue(master, fields.salaryResults[i], results.salary[i], error))
            return false;
    // r counts in history order, so screenRows turns it back into the row on screen; using r
    // itself would write to the wrong row whenever the screen is sorted otherwise.
    for (std::size_t r = 0; r < results.history.size() && r < snap.screenRows.size(); ++r)
        for (int i = 0; i < results.history[r].size() && i < fields.salhistResults.size(); ++i)
            if (!results.history[r][i].isNull() &&
                !cursor.setHistoryValue(snap.screenRows[r], fields.salhistResults[i], results.history[r][i], error))
                return false;
    return true;
}

RecordSnapshot currentEmployee(const SalaryForm& form) { return snapshotOf(form.cursor(), calc::fields()); }

void calculateShown(SalaryForm& form, calc::Calculations which) {
    const RecordSnapshot shown = currentEmployee(form);
    if (shown.rows.salary.isEmpty())  // no employee shown
        return;
    const calc::EmployeeCalc results = calc::Calculate(shown.rows, asOfDay(), which);
    QString why;
    if (!writeResults(form.cursor(), shown, calc::fields(), calc::resultsOf(results), &why))
        host::services().MsgInfo(QStringLiteral("Value not accepted"), why);
}

rules::Date asOfDay() { return host::toYmd(host::services().Today()); }

}  // namespace salary::forms
