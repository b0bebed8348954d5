#pragma once

#include "rules/calendar.h"

#include <cstdint>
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

// What one history row paid in the fiscal year up to the closing day, in cents: the
// salary of its days (from its date to the day before the next dated row, at the rate
// in force), the net increase on that salary and its award when dated in those days.
struct RowPay {
    std::int64_t SalaryCents = 0;
    std::int64_t NetCents = 0;
    std::int64_t AwardCents = 0;
};

struct FiscalYearPay {
    // Present when the employee has history rows.
    std::optional<double> TotalPay;  // salary paid in the fiscal year plus its awards
    std::optional<double> TotalNet;  // net increase paid on that salary, to the cent
    // One per history row when the totals are present, in the same order: TotalPay is
    // the sum of their salaries and awards, TotalNet the sum of their net increases.
    std::vector<RowPay> Paid;
    // One per history row, in the same order, to the cent; absent for a row without a date.
    std::vector<std::optional<double>> Total_Paid;
};

// Every rate pays, rounded to cents, from its own date to the day before the
// next rate's date, over the days PaidDaysOf counts; the rate in force on
// FiscalStart is the latest one dated before it. Awards dated in those days
// add to TotalPay. The net increase is rounded once for the whole year and handed
// out over the rows, so that no cent is lost or added between them. Each row's own amount counts from its date to the day
// before the next row's date, at its rate as stored, or is its award.
FiscalYearPay CalcFiscalYearPay(const FiscalYearPayInputs& inputs);

} // namespace salary::rules
