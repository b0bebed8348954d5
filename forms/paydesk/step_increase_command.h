#pragma once

namespace salary::forms {

class SalaryForm;

// Edit > Apply step increase: the step increases due by today for the employee shown,
// by the store's pay schedule, filled in as one edit (the new history rows, PAY_STEP
// and the step dates) that undo takes back and that is stored as any edit is. Says
// so when the store has no schedule, nothing is due or the increase is refused.
void ApplyStepIncrease(SalaryForm& form);

}  // namespace salary::forms
