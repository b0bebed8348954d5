#pragma once

namespace salary::forms {

class SalaryForm;

// What the office takes out of the form beside its own commands, as actions of the
// form's window that a menu can take up by name: the find box (findAction, Ctrl+F;
// findNextAction, F3), the salary chart (salaryChartAction, Ctrl+G) and the reports
// (reportsAction, Ctrl+R).
void attachOfficeTools(SalaryForm& form);

}  // namespace salary::forms
