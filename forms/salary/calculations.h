#pragma once

#include <QVariant>

namespace salary::forms {

class SalaryForm;

// The calculations as the forms run them: each reads the fields of the employee
// shown, hands them to the rules and writes the results back. Where the viewing form
// runs one inside its edit-mode bracket, the maintenance form runs it as it is.
void attachCalculations(SalaryForm& form);

// The buttons of the top bar that run a calculation: the block inside the bracket.
void ServiceTimeButton(SalaryForm& form);
void TotalPaidButton(SalaryForm& form);

// WorkYear, WorkMonth and WorkDay, while the Summary panel is on display and EOD is set.
void ServiceTimeBlock(SalaryForm& form);
// TotalPay, TotalNet and every Total_Paid of the employee, while the Salary1 panel is
// on display and the form is in edit mode.
void PayTotalsBlock(SalaryForm& form);

// The arrive method of Employee_name, without the bracket: WorkYearCalc.
void CalcWorkYearFraction(SalaryForm& form);
// The pushButton method of Begin_Calc: Answer, or why it cannot be computed.
void CalcPayPeriod(SalaryForm& form);
// The arrive and depart methods of the history column Award_Amount: TotalPay follows
// a changed award at once in edit mode.
void RememberAwardAmount(SalaryForm& form);
void AdjustTotalPayForAward(SalaryForm& form);
// OldAmount belongs to its row: a move to another row or employee, a reread, a cancel
// or an undo forgets it.
void forgetAwardAmountOnMove(SalaryForm& form);
// A salary typed into a history row offers the row's PerHr, PerDay, PerWeek and
// PerPeriod from it (calc::RatesFromSalary), where they are blank or still as offered
// for the salary before; a rate typed by hand stays.
void OfferRatesFromSalary(SalaryForm& form, int row, const QVariant& before);
void offerRatesWhenSalaryIsTyped(SalaryForm& form);

}  // namespace salary::forms
