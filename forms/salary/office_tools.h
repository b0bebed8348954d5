#pragma once

namespace salary::forms {

class SalaryForm;

// What the office takes out of the form beside its own commands: the find box
// (Ctrl+F, then F3 for the next employee) and the salary chart (Ctrl+G).
void attachOfficeTools(SalaryForm& form);

}  // namespace salary::forms
