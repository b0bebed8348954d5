/*
 * Computes the work-year fraction alone, testing neither panel nor edit mode itself.
 */
#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

namespace salary::forms {

void CalcWorkYearFraction(SalaryForm& form) {
    calculateShown(form, calc::WorkYearFraction);
}

}  // namespace salary::forms
