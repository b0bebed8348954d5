#include "calculations.h"

#include "calc_inputs.h"
#include "salary_form.h"

#include "model/date_values.h"
#include "rules/award.h"

namespace salary::forms {

void RememberAwardAmount(SalaryForm& form) { form.OldAmount = form.value("Award_Amount"); }

void AdjustTotalPayForAward(SalaryForm& form) {
    if (!form.isedit())
        return;
    const auto totalPay = rules::AdjustTotalPayForAward({numberField(form, "TotalPay"), model::numberOf(form.OldAmount),
                                                         numberField(form, "Award_Amount"),
                                                         dateField(form, "Date_History"), dateField(form, "DOS"),
                                                         today()});
    if (totalPay)
        form.setValue("TotalPay", *totalPay);
}

}  // namespace salary::forms
