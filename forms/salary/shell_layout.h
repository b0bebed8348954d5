#pragma once

namespace salary::forms {

class SalaryForm;

// The frame of the page: regions, panel area, tabs, panels and their boxes, and the
// top bar's buttons of the form's variant.
void layOutShell(SalaryForm& form);

// The panels in the order their visibility is always set.
inline constexpr const char* kPanels[] = {"Summary", "Personal", "Salary1", "CalcForm"};

}  // namespace salary::forms
