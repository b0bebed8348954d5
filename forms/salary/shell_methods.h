#pragma once

namespace salary::forms {

class SalaryForm;

// The form's own methods (open, arrive, the right button) and the tabs.
void attachShellMethods(SalaryForm& form);

// The library path both forms open.
inline constexpr const char* kLibraryPath = ":VOR:VarLib";

}  // namespace salary::forms
