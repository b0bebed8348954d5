/*
 * Finds the label and unit of a field in a constant list and joins the two into one comment text.
 * fieldComment() goes through fieldLabel(), so both give the same words, and a field that is not
 * listed still gets a usable text from its own name.
 */
#include "field_labels.h"

#include <cstring>

namespace salary::model {
namespace {

// Table and field together form the key, since NAME stands in all three tables with an entry of
// its own in each.
struct Labelled {
    TableId table;
    const char* field;
    FieldLabel label;
};

// Date_History does not use this constant but spells the format out within a longer unit, so a
// change of the format has to be made in both places.
constexpr const char* kDate = "YYYY-MM-DD";
// Only Salary_History takes this plain unit; the other amounts in dollars carry texts of their own
// that say what they are paid for or per.
constexpr const char* kDollars = "US dollars";

// The field must be spelled exactly as callers pass it, capitals included: "DATE_NEXT_step" and
// "Date_next_grade" differ in more than their last word. A misspelled entry raises no error; its
// field just shows its bare name. A field without a unit needs an empty string here, not a null
// pointer, because fieldComment() reads the unit's first character.
constexpr Labelled kLabels[] = {
    {TableId::Salary, "NAME", {"Employee Name", ""}},
    {TableId::Salary, "PAY_GRADE", {"Pay Grade", ""}},
    {TableId::Salary, "PAY_STEP", {"Pay Step", ""}},
    {TableId::Salary, "DATE_this_grade", {"This Grade", kDate}},
    {TableId::Salary, "DATE_this_step", {"This Step", kDate}},
    {TableId::Salary, "DATE_NEXT_step", {"Next Step", kDate}},
    {TableId::Salary, "CAREER_LADDER", {"Carrer Ladder", "true when checked"}},
    {TableId::Salary, "Date_next_grade", {"Next Grade", kDate}},
    {TableId::Salary, "POSITION", {"Position", ""}},
    {TableId::Salary, "Net_Pay1", {"Net % increase (OCT - DEC)", "percent"}},
    {TableId::Salary, "Net_Pay2", {"Net % increase (JAN - SEPT)", "percent"}},
    {TableId::Salary, "TotalPay", {"Total Salary Paid", "US dollars, salary and awards paid in the fiscal year"}},
    {TableId::Salary, "Start_Date", {"Date to Start JAN increase", kDate}},
    {TableId::Salary, "TotalNet", {"Total Net Paid", "US dollars, net increase paid in the fiscal year"}},
    {TableId::Salary, "WorkYear", {"Service Time", "years"}},
    {TableId::Salary, "WorkMonth", {"Service Time, Month(s)", "months"}},
    {TableId::Salary, "WorkDay", {"Service Time, Day(s)", "days"}},
    {TableId::Salary, "Category", {"Category", "PFTS, Tempory, DAE or SDates"}},
    {TableId::Salary, "Exempt", {"Overtime", "Exempt or Non-exempt"}},
    {TableId::Salary, "WorkYearCalc", {"Work Year", "share of the fiscal year worked, two decimal places"}},
    {TableId::Salpers, "NAME", {"Employee Name", ""}},
    {TableId::Salpers, "SSN", {"SSN", ""}},
    {TableId::Salpers, "DOB", {"Date of Birth", kDate}},
    {TableId::Salpers, "SERVICE_COMP_DATE", {"Service comp. date", kDate}},
    {TableId::Salpers, "EOD", {"Entered on Duty", kDate}},
    {TableId::Salpers, "DOS", {"Date of Seperation", kDate}},
    {TableId::Salpers, "REASON", {"Reason for Seperation", ""}},
    {TableId::Salpers, "ADDRESS1", {"Mailing Address, line 1", ""}},
    {TableId::Salpers, "ADDRESS2", {"Mailing Address, line 2", ""}},
    {TableId::Salpers, "CITY", {"Mailing Address, city", ""}},
    {TableId::Salpers, "STATE", {"Mailing Address, state", ""}},
    {TableId::Salpers, "ZIP", {"Mailing Address, ZIP code", ""}},
    {TableId::Salpers, "PHONE", {"Phone #", ""}},
    {TableId::Salhist, "NAME", {"Employee Name", ""}},
    {TableId::Salhist, "Date_History", {"Date", "YYYY-MM-DD, first day of the row's pay"}},
    {TableId::Salhist, "Salary_History", {"Salary", kDollars}},
    {TableId::Salhist, "PerHr", {"PerHr", "US dollars per hour"}},
    {TableId::Salhist, "PerDay", {"PerDay", "US dollars per day"}},
    {TableId::Salhist, "PerWeek", {"PerWeek", "US dollars per week"}},
    {TableId::Salhist, "PerPeriod", {"PerPeriod", "US dollars per pay period"}},
    {TableId::Salhist, "PD#", {"PD#", ""}},
    {TableId::Salhist, "Award_Amount", {"Award Amount", "US dollars, paid once with the row"}},
    {TableId::Salhist, "Remarks", {"Remarks", ""}},
    {TableId::Salhist, "Total_Paid", {"Total Paid", "US dollars, paid for the row in the fiscal year"}},
    {TableId::Salhist, "Fund_Code", {"Fund Code", ""}},
    {TableId::Salhist, "Program_Code", {"Program Code", ""}},
    {TableId::Salhist, "Org_Code", {"Org Code", ""}},
};

}  // namespace

FieldLabel fieldLabel(TableId table, const char* field) {
    // The first match wins, so a second entry for the same table and field would never be seen.
    for (const Labelled& l : kLabels)
        if (l.table == table && std::strcmp(l.field, field) == 0)
            return l.label;
    // The label here is the caller's own pointer, not a copy, so it is valid only as long as the
    // string passed in. Labels from the list last for the whole run.
    return {field, ""};
}

QString fieldComment(TableId table, const char* field) {
    const FieldLabel l = fieldLabel(table, field);
    QString text = QString::fromUtf8(l.label);
    // The unit's first character is the closing zero when there is none: WorkYear gives "Service
    // Time; years", while CITY gives just "Mailing Address, city". Labels may contain commas
    // themselves, so the semicolon marks where the unit begins.
    if (*l.unit)
        text += QStringLiteral("; ") + QString::fromUtf8(l.unit);
    return text;
}

}  // namespace salary::model
