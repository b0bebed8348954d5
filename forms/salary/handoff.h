#pragma once

namespace salary::forms {

class SalaryForm;

// The viewing form's two ways out: to the maintenance form for a user who holds the
// update right, and back to the main menu.
void ModifyButton(SalaryForm& form);
void MainMenuButton(SalaryForm& form);

inline constexpr const char* kMaintenanceFormName = "PAYDESK";

}  // namespace salary::forms
