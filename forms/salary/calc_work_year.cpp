#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

#include "rules/work_year.h"

namespace salary::forms {

void CalcWorkYearFraction(SalaryForm& form) {
    const auto fraction = rules::CalcWorkYearFraction(dateField(form, "EOD"), dateField(form, "DOS"), today());
    form.setValue("WorkYearCalc", fraction.WorkYearCalc);
}

}  // namespace salary::forms
