/*
 * Describes the salary panel in constant tables: the pay fields, one tab link and the
 * salary-history frame with its columns. layOutContents takes them through salaryContents and
 * builds the history before the fields. All fields but one show a SALARY column; the last gets its
 * value from totalPaid, which reads two of the others from the form.
 */
#include "contents_layout.h"
#include "contents_rows.h"

#include "host/form.h"
#include "rules/money.h"

namespace salary::forms {
namespace {

using F = host::DisplayFormat;
using L = host::LineField::Look;
using model::TableId;

// "Total Paid:": TotalNet + TotalPay of the record on display. A blank one counts as
// nothing; with both blank there is nothing to show.
QVariant totalPaid(const host::Form& form) {
    const QVariant net = form.value("TotalNet");
    const QVariant pay = form.value("TotalPay");
    if (net.isNull() && pay.isNull())
        return {};
    // Adding whole cents keeps binary fractions out of the sum: 1200.10 and 300.20 become 120010
    // and 30020, which give 1500.30. With a blank net the sum is 0 + 30020, or 300.20.
    const auto cents = [](const QVariant& v) { return v.isNull() ? 0 : rules::ToCents(v.toDouble()); };
    return rules::FromCents(rules::AddCents(cents(net), cents(pay)));
}

// The last row has no column, since bindingOf calls totalPaid for it. Its picture and type are
// spelled out only because the initializers go by position and the expression comes after them.
constexpr FieldRow kFields[] = {
    {"Net % increase (OCT - DEC):", 162, 2385, "Net_Pay1", {2787, 2370, 691, 300}, TableId::Salary, "Net_Pay1", F::WindowsNumber, L::Input},
    {"Net % increase (JAN - SEPT):", 102, 2790, "Net_Pay2", {2787, 2760, 690, 300}, TableId::Salary, "Net_Pay2", F::WindowsNumber, L::Input},
    {"Date to Start JAN increase:", 132, 3150, "Start_Date", {2787, 3165, 855, 300}, TableId::Salary, "Start_Date", F::MmDdYy, L::Input},
    {"Total Net Paid:", 3552, 2385, "TotalNet", {5157, 2370, 1260, 240}, TableId::Salary, "TotalNet", F::WindowsCurrency, L::Display},
    {"Total Salary Paid:", 3567, 2790, "TotalPay", {5157, 2760, 1261, 240}, TableId::Salary, "TotalPay", F::WindowsCurrency, L::Display},
    {"Total Paid:", 4062, 3180, kTotalPaidExpression, {5187, 3150, 1230, 240}, TableId::Salary, "", F::WindowsCurrency, L::Display,
     Source::Calculated, false, "", model::FieldType::Alpha, totalPaid},
};

constexpr TabLink kTabLinks[] = {
    {"Net_Pay1", "Net_Pay2"},
};

// addHistory binds each name to a column of the Salhist table, so the names must match that
// table's columns.
constexpr host::HistoryColumn kHistoryColumns[] = {
    {"Date_History", "Date", 105, F::MmDdYy, "##/##/##", true},
    {"Salary_History", "Salary", 1110, F::WindowsCurrency, "", true},
    {"Award_Amount", "Award Amount", 2490, F::WindowsCurrency, "", true},
    {"PD#", "PD#", 3975, F::None, "", true},
    {"Fund_Code", "Fund\nCode", 5340, F::None, "", true},
    {"Program_Code", "Program\nCode", 5941, F::None, "", true},
    {"Org_Code", "Org\nCode", 6707, F::None, "", true},
    {"Remarks", "Remarks", 7352, F::None, "", true},
    {"Total_Paid", "Total Paid", 10427, F::WindowsCurrency, "", false},  // written by the pay totals
    {"PerHr", "PerHr", 11702, F::WindowsCurrency, "", true},
    {"PerDay", "PerDay", 13067, F::WindowsCurrency, "", true},
    {"PerWeek", "PerWeek", 14432, F::WindowsCurrency, "", true},
    {"PerPeriod", "PerPeriod", 15797, F::WindowsCurrency, "", true},
};

// A row is 17161 twips wide in a frame of 6063, so only about a third of it fits at once. Below
// the header, (2115 - 706) / 255 leaves room for some five rows.
constexpr HistoryFrame kHistory{"SALHIST", {132, 150, 6063, 2115}, kHistoryColumns, 17161, 706, 255, "Salary history"};

constexpr PlaceContents kSalary{"salaryBox", {}, kFields, {}, {}, {}, kTabLinks, {}, &kHistory};

}  // namespace

const PlaceContents& salaryContents() { return kSalary; }

}  // namespace salary::forms
