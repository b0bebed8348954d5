#pragma once

namespace salary::forms {

class SalaryForm;

// What the office takes out of the form beside its own commands: the salary chart
// (Ctrl+G).
void attachOfficeTools(SalaryForm& form);

}  // namespace salary::forms
