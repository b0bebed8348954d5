/*
 * Holds the viewing form's description as constant data: its title, its numbers and two buttons,
 * one leading to the maintenance form and one back to the main menu.
 */
#include "form_variant.h"

#include "handoff.h"

namespace salary::forms {
namespace {

using host::FontFace;

constexpr ButtonSpec kViewingButtons[] = {
    {"Modify_Button", "MAINTANENCE", "Modify_Text", {15, 15, 1815, 375}, {0, 0, 1815, 375}, FontFace::SansSerif8Bold, ModifyButton,
     "Opens the maintenance form on the employee shown"},
    {"", "MAIN MENU", "", {1935, 15, 1260, 375}, {0, 0, 1260, 375}, FontFace::SansSerif8Bold, MainMenuButton,
     "Closes this form and goes back to the main menu"},
};

constexpr FormVariant kViewing{"SALARY", "Salary Viewing (VOR)", 9360, 6495, false, kViewingButtons};

}  // namespace

// The constant lasts as long as the program, so a caller may keep the reference.
const FormVariant& viewingVariant() { return kViewing; }

}  // namespace salary::forms
