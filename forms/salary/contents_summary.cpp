/*
 * Describes the contents of the place summaryInner as constant tables: the employee's name,
 * position, service time, grade and step dates, two groups of radio buttons and a check box.
 * kSummary gathers the tables and summaryContents hands it out by reference, so callers share one
 * constant object. Labels, fields and buttons carry their own coordinates, so things that belong
 * together on the screen must be moved together here.
 */
#include "contents_rows.h"

namespace salary::forms {
namespace {

using F = host::DisplayFormat;
using L = host::LineField::Look;
using model::TableId;

// Each unit stands just right of its count in kFields: WorkYear starts at 1614 and is 405 wide, so
// it ends at 2019, and "Year(s)" starts at 2064.
constexpr TextRow kTexts[] = {
    {"Year(s)", 2064, 1470},
    {"Month(s)", 3534, 1485},
    {"Day(s)", 5019, 1500},
};

// WorkMonth and WorkDay have no label because "Service Time:" in front of WorkYear serves all
// three. Record_Number names no column: its value comes from Source::RecordNumber, and the record
// buttons read it under this name to tell whether they may move.
constexpr FieldRow kFields[] = {
    {"Employee Name:", 240, 195, "Employee_name", {1773, 165, 3150, 300}, TableId::Salary, "NAME", F::None, L::Input},
    {"Work Year:", 5079, 180, "WorkYearCalc", {5259, 480, 631, 270}, TableId::Salary, "WorkYearCalc", F::WindowsNumber, L::Display},
    {"", 0, 0, "Record_Number", {5379, 750, 540, 240}, TableId::Salary, "", F::Integer, L::Display,
     Source::RecordNumber, true},
    {"Service Time:", 354, 1470, "WorkYear", {1614, 1470, 405, 240}, TableId::Salary, "WorkYear", F::General, L::Display},
    {"", 0, 0, "WorkMonth", {2949, 1485, 465, 240}, TableId::Salary, "WorkMonth", F::General, L::Display},
    {"", 0, 0, "WorkDay", {4449, 1500, 480, 240}, TableId::Salary, "WorkDay", F::General, L::Display},
    {"Position:", 93, 1920, "POSITION", {903, 1890, 4906, 315}, TableId::Salary, "POSITION", F::None, L::Input},
    {"Pay Grade:", 153, 2295, "PAY_GRADE", {1188, 2280, 510, 300}, TableId::Salary, "PAY_GRADE", F::None, L::Input},
    {"This Grade:", 1953, 2310, "DATE_this_grade", {2988, 2295, 855, 300}, TableId::Salary, "DATE_this_grade", F::MmDdYy, L::Input},
    {"Next Grade:", 4008, 2355, "Date_next_grade", {5178, 2340, 885, 300}, TableId::Salary, "Date_next_grade", F::MmDdYy, L::Input},
    {"Pay Step:", 258, 2730, "PAY_STEP", {1173, 2700, 510, 300}, TableId::Salary, "PAY_STEP", F::None, L::Input},
    {"This Step:", 2043, 2715, "DATE_this_step", {2988, 2685, 855, 300}, TableId::Salary, "DATE_this_step", F::MmDdYy, L::Input},
    {"Next Step:", 4155, 2745, "DATE_NEXT_step", {5187, 2715, 855, 300}, TableId::Salary, "DATE_NEXT_step", F::MmDdYy, L::Input},
};

// "PFT" is how the button reads; the value it stores is "PFTS".
constexpr host::RadioButtonSpec kCategoryButtons[] = {
    {"PFT", "PFTS", {1005, 0, 810, 360}},
    {"Tempory", "Tempory", {1830, 0, 1080, 360}},
    {"DAE", "DAE", {2895, 5, 655, 360}},
    {"SDates", "SDates", {3630, 0, 895, 360}},
};

// Button positions count from the corner of the group: the second button starts at 1080 and is
// 1440 wide, which ends at 2520, the width of the Overtime group.
constexpr host::RadioButtonSpec kExemptButtons[] = {
    {"Exempt", "Exempt", {0, 0, 1440, 360}},
    {"Non-exempt", "Non-exempt", {1080, 10, 1440, 360}},
};

// The label "Category:" lies inside the left part of its group, before the first button.
constexpr ChoiceRow kChoices[] = {
    {"Category:", 345, 600, "Category", {255, 565, 4525, 465}, kCategoryButtons},
    {"Overtime:", 345, 1005, "Exempt", {1245, 955, 2520, 370}, kExemptButtons},
};

constexpr CheckRow kChecks[] = {
    {"Carrer Ladder:", 4098, 1005, "CAREER_LADDER", {5370, 975, 270, 360}},
};

constexpr TabLink kTabLinks[] = {
    {"DATE_NEXT_step", "CAREER_LADDER"},
};

// Filled by position; the members left out at the end, the history frame among them, take their
// defaults.
constexpr PlaceContents kSummary{"summaryInner", kTexts, kFields, kChoices, kChecks, {}, kTabLinks};

}  // namespace

const PlaceContents& summaryContents() { return kSummary; }

}  // namespace salary::forms
