#pragma once

#include "calc/employee_calc.h"
#include "host/record_cursor.h"
#include "rules/calendar.h"

namespace salary::forms {

class SalaryForm;

// The employee shown, edits not yet stored included, as the calculations read it.
host::RecordSnapshot currentEmployee(const SalaryForm& form);

// Runs calculations on the employee shown and writes their results into its rows.
void calculateShown(SalaryForm& form, calc::Calculations which);

// The day taken as today, as the host reports it.
rules::Date asOfDay();

}  // namespace salary::forms
