/*
 * Constant tables describe the pay calculator panel: three typed inputs, an answer field, a button
 * and a closed tab ring. layOutContents fetches them through calculatorContents and builds the
 * objects from them, and the ring then finds its stops by object name.
 */
#include "contents_rows.h"

namespace salary::forms {
namespace {

using F = host::DisplayFormat;
using L = host::LineField::Look;
using model::FieldType;
using model::TableId;

// Bound to nothing: they hold what the user types, or what the calculation writes,
// until the form closes.
constexpr FieldRow kFields[] = {
    {"Base Pay:", 204, 360, "Base_Pay_Calc", {1149, 345, 2160, 300}, TableId::Salary, "", F::WindowsCurrency, L::Input,
     Source::Unbound, false, "", FieldType::Money},
    {"Day to Begin:", 234, 840, "Start_Day_Calc", {1464, 825, 2160, 300}, TableId::Salary, "", F::MmDdYy, L::Input,
     Source::Unbound, false, "##-##-##", FieldType::Date},
    {"Day to End:", 279, 1230, "Stop_Day_Calc", {1449, 1230, 2160, 300}, TableId::Salary, "", F::MmDdYy, L::Input,
     Source::Unbound, false, "##-##-##", FieldType::Date},
    {"Answer:", 339, 1785, "Answer", {1479, 1770, 2490, 270}, TableId::Salary, "", F::WindowsCurrency, L::Display,
     Source::Unbound, false, "", FieldType::Money},
};

constexpr ButtonRow kButtons[] = {
    {"Begin_Calc", "Begin Calc.", {4284, 270, 1725, 495}, "Computes the pay for the workdays from Day to Begin to Day to End"},
};

// Each name must match a row of kFields or kButtons, since linkTabStops looks the objects up by
// name. Answer is left out of the ring.
constexpr const char* kTabRing[] = {"Base_Pay_Calc", "Start_Day_Calc", "Stop_Day_Calc", "Begin_Calc"};

// The initializers go by position: the empty braces stand for texts, choices, checks and tab
// links.
constexpr PlaceContents kCalculator{"calcBox", {}, kFields, {}, {}, kButtons, {}, kTabRing};

}  // namespace

const PlaceContents& calculatorContents() { return kCalculator; }

}  // namespace salary::forms
