#pragma once

namespace salary::forms {

class SalaryForm;

// The maintenance form's commands: DONE recomputes the results of the panel on
// display; UNDO, INSERT and DELETE hand a keystroke to the host's record editing.
void SaveButton(SalaryForm& form);
void CancelButton(SalaryForm& form);
void InsertButton(SalaryForm& form);
void DeleteButton(SalaryForm& form);

}  // namespace salary::forms
