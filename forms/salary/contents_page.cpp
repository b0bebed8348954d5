/*
 * Supplies what lies outside the four panels, namely the employee's name line with a hidden DOS
 * field and the employee list, each handed to layOutContents through its own accessor.
 */
#include "contents_rows.h"

namespace salary::forms {
namespace {

using F = host::DisplayFormat;
using L = host::LineField::Look;
using model::TableId;

// The name line above the panels, and DOS kept hidden for the methods.
constexpr FieldRow kPanelAreaFields[] = {
    {"", 0, 0, "NAME", {1134, 120, 2430, 240}, TableId::Salary, "NAME", F::None, L::Display},
    {"", 0, 0, "DOS", {3879, 165, 1170, 240}, TableId::Salpers, "DOS", F::WindowsShort, L::Display,
     Source::Column, true},
};

constexpr PlaceContents kPanelArea{"panelArea", {}, kPanelAreaFields};

// The target belongs to another place, so the link can only be made once all places are laid out.
constexpr TabLink kPageTabLinks[] = {
    {"SALARY", "Employee_name"},
};

constexpr ListFrame kEmployeeList{"SALARY", {75, 946, 2520, 4229}, 75, 270, 105, "Employees"};

// The list is the last member, hence the empty spans and the null history before it.
constexpr PlaceContents kPage{"page", {}, {}, {}, {}, {}, kPageTabLinks, {}, nullptr, &kEmployeeList};

}  // namespace

const PlaceContents& panelAreaContents() { return kPanelArea; }
const PlaceContents& pageContents() { return kPage; }

}  // namespace salary::forms
