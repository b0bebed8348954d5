#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

namespace salary::forms {

void ServiceTimeBlock(SalaryForm& form) {
    if (!form.visible("Summary"))
        return;
    // A blank EOD computes nothing: the service time stays as it was.
    calculateShown(form, calc::ServiceTime);
}

}  // namespace salary::forms
