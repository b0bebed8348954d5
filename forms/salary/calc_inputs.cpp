/*
 * Takes a snapshot of the employee shown, runs the chosen calculations on it and writes the
 * results back through the same cursor.
 */
#include "calc_inputs.h"

#include "salary_form.h"

#include "host/services.h"
#include "host/values.h"

namespace salary::forms {

host::RecordSnapshot currentEmployee(const SalaryForm& form) {
    return form.cursor().snapshot(calc::fields());
}

void calculateShown(SalaryForm& form, calc::Calculations which) {
    const host::RecordSnapshot shown = currentEmployee(form);
    if (shown.rows.salary.isEmpty())  // no employee shown
        return;
    const calc::EmployeeCalc results = calc::Calculate(shown.rows, asOfDay(), which);
    QString why;
    // The write gets the snapshot and field list the calculation used, so results and fields
    // correspond by position.
    if (!form.cursor().writeResults(shown, calc::fields(), calc::resultsOf(results), &why))
        host::services().MsgInfo(QStringLiteral("Value not accepted"), why);
}

rules::Date asOfDay() { return host::toYmd(host::services().Today()); }

}  // namespace salary::forms
