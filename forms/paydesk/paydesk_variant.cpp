/*
 * Describes the maintenance form as constant data: a button table that pairs each caption with its
 * command function, and the variant built on it. PaydeskModule passes the variant to
 * createSalaryForm.
 */
#include "paydesk_variant.h"

#include "edit_commands.h"

namespace salary::forms {
namespace {

using host::FontFace;

constexpr ButtonSpec kMaintenanceButtons[] = {
    {"Save", "DONE", "Save_Text", {15, 15, 780, 360}, {120, 82, 540, 195}, FontFace::SansSerif8Bold, SaveButton},
    {"Cancel", "UNDO", "Cancel_Text", {855, 15, 705, 360}, {75, 82, 555, 195}, FontFace::SansSerif8Bold, CancelButton},
    {"INSERT", "INSERT", "Cancel_Text", {1665, 15, 825, 345}, {60, 75, 705, 195}, FontFace::SansSerif8Bold, InsertButton},
    {"DELETE", "DELETE", "Cancel_Text", {2595, 15, 855, 330}, {60, 67, 735, 195}, FontFace::SansSerif8Bold, DeleteButton},
};

constexpr FormVariant kMaintenance{"PAYDESK", "Salary Maintance (VOR)", 9390, 6540, true, kMaintenanceButtons};

}  // namespace

// The reference stays valid after the call because kMaintenance has static storage.
const FormVariant& maintenanceVariant() { return kMaintenance; }

}  // namespace salary::forms
