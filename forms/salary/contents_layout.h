#pragma once

namespace salary::forms {

class SalaryForm;

// Labels, fields, radio groups, the check box, the table frames, the calculated field
// and the tab links of the four panels and of the page, laid out from the tables of
// contents_*.cpp. Both forms share it.
void layOutContents(SalaryForm& form);

// The field name of the calculated "Total Paid:" field: its expression.
inline constexpr const char* kTotalPaidExpression = "TotalNet + TotalPay";

}  // namespace salary::forms
