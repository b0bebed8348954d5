#pragma once

#include "rules/calendar.h"

#include <optional>
#include <vector>

namespace salary::rules {

// One salary-history row as stored. A blank PerDay keeps the rate before it;
// a blank Award_Amount means no award.
struct HistoryRow {
    std::optional<Date> Date_History;
    std::optional<double> PerDay;
    std::optional<double> Award_Amount;
};

struct FiscalYearPayInputs {
    std::vector<HistoryRow> History;  // in ascending Date_History order, as stored
    std::optional<double> Net_Pay1;   // per cent for the days before Start_Date; blank counts 0
    std::optional<double> Net_Pay2;   // per cent from Start_Date on; blank counts 0
    std::optional<Date> Start_Date;   // blank: Net_Pay1 all year
    std::optional<Date> DOS;
    Date Today;
};

struct FiscalYearPay {
    // Present when the employee has history rows.
    std::optional<double> TotalPay;  // salary paid in the fiscal year plus its awards
    std::optional<double> TotalNet;  // net increase paid on that salary, to the cent
    // One per history row, in the same order, to the cent; absent for a row without a date.
    std::vector<std::optional<double>> Total_Paid;
};

// Every rate pays, rounded to cents, from its own date to the day before the
// next rate's date, over the days PaidDaysOf counts; the rate in force on
// FiscalStart is the latest one dated before it. Awards dated in those days
// add to TotalPay. Each row's own amount counts from its date to the day
// before the next row's date, at its rate as stored, or is its award.
FiscalYearPay CalcFiscalYearPay(const FiscalYearPayInputs& inputs);

} // namespace salary::rules
