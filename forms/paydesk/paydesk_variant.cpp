/*
 * Describes the maintenance form as constant data: its buttons, its extra menu command and the
 * variant that ties both to a form name and title. The tables pair captions with the functions
 * they run, and maintenanceVariant hands out a reference to the one constant.
 */
#include "paydesk_variant.h"

#include "edit_commands.h"
#include "step_increase_command.h"

namespace salary::forms {
namespace {

using host::FontFace;

// The first text and the caption can differ: Save shows DONE and Cancel shows UNDO. Three entries
// share Cancel_Text, so that text does not identify a button.
constexpr ButtonSpec kMaintenanceButtons[] = {
    {"Save", "DONE", "Save_Text", {15, 15, 780, 360}, {120, 82, 540, 195}, FontFace::SansSerif8Bold, SaveButton,
     "Computes the results of the panel shown: service time on SUMMARY, pay totals on SALARY"},
    {"Cancel", "UNDO", "Cancel_Text", {855, 15, 705, 360}, {75, 82, 555, 195}, FontFace::SansSerif8Bold, CancelButton,
     "Undoes the last change, after asking (Alt+Backspace)"},
    {"INSERT", "INSERT", "Cancel_Text", {1665, 15, 825, 345}, {60, 75, 705, 195}, FontFace::SansSerif8Bold, InsertButton,
     "Inserts an employee, or a history row when the history has the focus (Ins)"},
    {"DELETE", "DELETE", "Cancel_Text", {2595, 15, 855, 330}, {60, 67, 735, 195}, FontFace::SansSerif8Bold, DeleteButton,
     "Deletes the employee, or the history row when the history has the focus (Ctrl+Del)"},
};

constexpr MenuCommandSpec kMaintenanceMenu[] = {
    {"applyStepIncreaseAction", "&Apply step increase", ApplyStepIncrease},
};

// Refers to the two tables above, which must therefore be defined before it and have static
// storage.
constexpr FormVariant kMaintenance{"PAYDESK",           "Salary Maintance (VOR)", 9390, 6540, true,
                                   kMaintenanceButtons, kMaintenanceMenu};

}  // namespace

const FormVariant& maintenanceVariant() { return kMaintenance; }

}  // namespace salary::forms
