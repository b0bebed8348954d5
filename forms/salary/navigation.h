#pragma once

namespace salary::forms {

class SalaryForm;

// The four record buttons in the navigation bar and the form's key filter that maps
// Page Up, Page Down, Home and End onto them.
void addRecordButtons(SalaryForm& form);
void attachKeyFilter(SalaryForm& form);

}  // namespace salary::forms
