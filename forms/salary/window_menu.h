#pragma once

namespace salary::forms {

class SalaryForm;

// The window's menu bar (File, Edit, Help) and what the status line says about the
// store and the user. Its entries run the same code as the form's keys and the
// salary executable's commands.
void addWindowMenu(SalaryForm& form);

}  // namespace salary::forms
