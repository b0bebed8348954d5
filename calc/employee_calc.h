#pragma once

#include "model/store.h"
#include "rules/calendar.h"
#include "rules/fiscal_pay.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace salary::calc {

// What the calculations read of an employee and what they write back, in the order
// model::EmployeeRows and model::EmployeeResults hold the values.
const model::BatchFields& fields();

// fields() with more fields read after them, for a caller that shows more of each
// employee than the calculations read: the extra values follow in each row, from
// position fields().salary.size() (and so on) on.
model::BatchFields fieldsAnd(const model::BatchFields& more);

// One employee's stored rows as the calculations read them, in the order of `read`
// (fields() unless told): personal may be null (no SALPERS row), history in
// historyOf order.
model::EmployeeRows rowsOf(const model::Record& salary, const model::Record* personal,
                           const std::vector<model::Record>& history, const model::BatchFields& read = fields());

// Which of the stored calculations to run, as flags: the forms run one at a time,
// recompute runs all.
enum Calculations : unsigned { WorkYearFraction = 1, ServiceTime = 2, PayTotals = 4, AllCalculations = 7 };

struct CalculatedRow {
    std::optional<QDate> Date_History;
    std::optional<double> Total_Paid;  // empty for a row without a date
    std::optional<rules::RowPay> paid; // the row's part of TotalPay and TotalNet, when they are computed
};

// One employee's results; an empty value was not computed and stays as stored.
struct EmployeeCalc {
    QString NAME;
    std::optional<double> WorkYearCalc;
    std::optional<double> WorkYear, WorkMonth, WorkDay;  // when EOD is set
    std::optional<double> TotalPay, TotalNet;            // when there are history rows
    std::vector<CalculatedRow> history;                  // one per row given, same order
};

// The pay totals' inputs of rows holding fields(), closing on today.
rules::FiscalYearPayInputs PayInputsOf(const model::EmployeeRows& rows, rules::Date today);

// rows hold fields() and their history in ascending Date_History order.
EmployeeCalc Calculate(const model::EmployeeRows& rows, rules::Date today,
                       Calculations which = AllCalculations);

// What a report of the stored results reads of an employee: the history's dates and
// the results, as fields() names them.
const model::BatchFields& storedFields();

// An employee's results as stored: rows hold storedFields() or fields(). For one whose
// stored results are current (model::EmployeeRows::resultsCurrent), what Calculate gave
// for the same inputs; the rows' part of the totals is not stored, so not given.
EmployeeCalc StoredCalc(const model::EmployeeRows& rows);

// The results as the store takes them: blank where nothing was computed.
model::EmployeeResults resultsOf(const EmployeeCalc& e);

// TotalPay after the award of history row `row` changed from oldAmount to the value
// the row holds now; empty when TotalPay stays as it is.
std::optional<double> AwardAdjustedTotalPay(const model::EmployeeRows& rows, std::size_t row,
                                            std::optional<double> totalPay,
                                            std::optional<double> oldAmount, rules::Date today);

}  // namespace salary::calc
