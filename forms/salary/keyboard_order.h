#pragma once

namespace salary::forms {

class SalaryForm;

// Tab and Shift+Tab go through the page in reading order, keeping the links the
// contents give; F6 and Shift+F6 go from region to region: the fields of the panel
// on display, the tabs, the command buttons, the employee list.
void orderKeyboard(SalaryForm& form);

}  // namespace salary::forms
