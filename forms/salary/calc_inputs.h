#pragma once

#include "calc/employee_calc.h"
#include "host/record_cursor.h"
#include "rules/calendar.h"

namespace salary::forms {

class SalaryForm;

// The employee shown as the calculations read it, edits not yet stored included: the
// fields asked for, the history rows in the order of the history's order field
// (blank last), whatever order the screen shows them in.
struct RecordSnapshot {
    model::EmployeeRows rows;
    std::vector<int> screenRows;  // the screen row of each history row of rows
    int current = -1;             // the current history row's index in rows.history
};

RecordSnapshot snapshotOf(const host::RecordCursor& cursor, const model::BatchFields& fields);

// Writes a calculation's results into the rows a snapshot was taken of, through the
// cursor's setValue; a blank result leaves the value as it is.
bool writeResults(host::RecordCursor& cursor, const RecordSnapshot& snapshot, const model::BatchFields& fields,
                  const model::EmployeeResults& results, QString* error = nullptr);

// The employee shown, edits not yet stored included, as the calculations read it.
RecordSnapshot currentEmployee(const SalaryForm& form);

// Runs calculations on the employee shown and writes their results into its rows.
void calculateShown(SalaryForm& form, calc::Calculations which);

// The day taken as today, as the host reports it.
rules::Date asOfDay();

}  // namespace salary::forms
