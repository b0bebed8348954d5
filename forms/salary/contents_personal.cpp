/*
 * Supplies the personal panel as constant tables: one heading and the input fields, all bound to
 * SALPERS columns. It sets no tab links, so Tab follows the row order from SSN to ZIP. EOD is the
 * date the service time depends on; while it is blank, that calculation leaves the stored values
 * alone.
 */
#include "contents_rows.h"

namespace salary::forms {
namespace {

using F = host::DisplayFormat;
using L = host::LineField::Look;
using model::TableId;

constexpr TextRow kTexts[] = {
    {"Mailing Address", 2169, 1988},
};

// The five address rows have no label, so captionOf finds their message names by column name; a
// renamed row needs its entry there changed too. Address lines lie 360 twips apart (2378, 2738,
// 3098), and CITY, STATE and ZIP share the last one.
constexpr FieldRow kFields[] = {
    {"SSN:", 279, 188, "SSN", {804, 158, 1320, 300}, TableId::Salpers, "SSN", F::None, L::Input},
    // Nobody is born in the future: a two-digit year of birth lies in the past.
    {"Date of Birth:", 2394, 188, "DOB", {3594, 173, 1230, 300}, TableId::Salpers, "DOB", F::MmDdYy, L::Input,
     Source::Column, false, "", model::FieldType::Alpha, nullptr, host::TwoDigitYear::Past},
    {"Service comp. date:", 279, 683, "SERVICE_COMP_DATE", {2034, 668, 1230, 300}, TableId::Salpers, "SERVICE_COMP_DATE", F::MmDdYy, L::Input},
    {"Entered on Duty:", 3459, 713, "EOD", {5034, 698, 1230, 300}, TableId::Salpers, "EOD", F::MmDdYy, L::Input},
    {"Date of Seperation:", 309, 1148, "DOS", {2034, 1118, 1230, 300}, TableId::Salpers, "DOS", F::MmDdYy, L::Input},
    {"Phone #:", 3414, 1118, "PHONE", {4329, 1088, 1500, 300}, TableId::Salpers, "PHONE", F::None, L::Input},
    {"Reason for Seperation:", 174, 1538, "REASON", {2169, 1523, 4261, 300}, TableId::Salpers, "REASON", F::None, L::Input},
    {"", 0, 0, "ADDRESS1", {1164, 2378, 3375, 300}, TableId::Salpers, "ADDRESS1", F::None, L::Input},
    {"", 0, 0, "ADDRESS2", {1164, 2738, 3375, 300}, TableId::Salpers, "ADDRESS2", F::None, L::Input},
    {"", 0, 0, "CITY", {1164, 3098, 2250, 300}, TableId::Salpers, "CITY", F::None, L::Input},
    {"", 0, 0, "STATE", {3519, 3098, 510, 300}, TableId::Salpers, "STATE", F::None, L::Input},
    {"", 0, 0, "ZIP", {4164, 3098, 1230, 300}, TableId::Salpers, "ZIP", F::None, L::Input},
};

constexpr PlaceContents kPersonal{"personalBox", kTexts, kFields};

}  // namespace

const PlaceContents& personalContents() { return kPersonal; }

}  // namespace salary::forms
