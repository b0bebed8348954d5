#include "calculations.h"

#include "salary_form.h"

namespace salary::forms {

using host::Event;
using host::EventInfo;

void attachCalculations(SalaryForm& form) {
    form.setMethod("Employee_name", Event::Arrive,
                   [&form](EventInfo&) { form.inEditBracket([&form] { CalcWorkYearFraction(form); }); });
    form.setMethod("Begin_Calc", Event::PushButton, [&form](EventInfo&) { CalcPayPeriod(form); });
    form.setMethod("Award_Amount", Event::Arrive, [&form](EventInfo&) { RememberAwardAmount(form); });
    form.setMethod("Award_Amount", Event::Depart, [&form](EventInfo&) { AdjustTotalPayForAward(form); });
}

void ServiceTimeButton(SalaryForm& form) {
    form.inEditBracket([&form] { ServiceTimeBlock(form); });
}

void TotalPaidButton(SalaryForm& form) {
    form.inEditBracket([&form] { PayTotalsBlock(form); });
}

}  // namespace salary::forms
