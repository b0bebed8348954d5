#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

#include "rules/service_time.h"

namespace salary::forms {

void ServiceTimeBlock(SalaryForm& form) {
    if (!form.visible("Summary"))
        return;
    const auto eod = dateField(form, "EOD");
    if (!eod)
        return;
    const rules::ServiceTime served = rules::CalcServiceTime(*eod, today());
    form.setValue("WorkYear", served.WorkYear);
    form.setValue("WorkMonth", served.WorkMonth);
    form.setValue("WorkDay", served.WorkDay);
}

}  // namespace salary::forms
