#pragma once

namespace salary::forms {

class SalaryForm;

// Labels, fields, radio groups, the check box, the table frames and the calculated
// field of the four panels and of the page.
void layOutContents(SalaryForm& form);

}  // namespace salary::forms
