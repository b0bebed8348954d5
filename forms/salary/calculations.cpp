/*
 * Connects the calculations to the form's events and supplies the buttons that start them.
 * attachCalculations sets the field handlers and the two watchers for award and salary edits,
 * while the button functions run their block inside the form's edit bracket.
 */
#include "calculations.h"

#include "salary_form.h"

namespace salary::forms {

using host::Event;
using host::EventInfo;

void attachCalculations(SalaryForm& form) {
    form.setMethod("Employee_name", Event::Arrive,
                   [&form](EventInfo&) { form.inEditBracket([&form] { CalcWorkYearFraction(form); }); });
    form.setMethod("Begin_Calc", Event::PushButton, [&form](EventInfo&) { CalcPayPeriod(form); });
    // Arrive and depart work as a pair: the first keeps the award in OldAmount, and the second
    // adjusts TotalPay only if that amount was read from the same row.
    form.setMethod("Award_Amount", Event::Arrive, [&form](EventInfo&) { RememberAwardAmount(form); });
    form.setMethod("Award_Amount", Event::Depart, [&form](EventInfo&) { AdjustTotalPayForAward(form); });
    forgetAwardAmountOnMove(form);
    offerRatesWhenSalaryIsTyped(form);
}

namespace {

constexpr ButtonSpec kCalculationButtons[] = {
    {"", "Service Time", "", {4140, 15, 1410, 330}, {112, 52, 1260, 240}, host::FontFace::Arial10Bold, ServiceTimeButton,
     "Computes the service time since entry on duty (SUMMARY panel)"},
    {"", "Total Paid", "", {5655, 15, 1140, 330}, {97, 37, 975, 240}, host::FontFace::Arial10Bold, TotalPaidButton,
     "Computes what the fiscal year pays, row by row and in total (SALARY panel)"},
};

}  // namespace

std::span<const ButtonSpec> calculationButtons() { return kCalculationButtons; }

void ServiceTimeButton(SalaryForm& form) {
    form.inEditBracket([&form] { ServiceTimeBlock(form); });
}

// PayTotalsBlock returns at once when the form is not in edit mode, hence the bracket around it.
void TotalPaidButton(SalaryForm& form) {
    form.inEditBracket([&form] { PayTotalsBlock(form); });
}

}  // namespace salary::forms
