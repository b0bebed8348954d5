#pragma once

#include "forms/salary/form_variant.h"

namespace salary::forms {

// The maintenance form PAYDESK: the salary form in edit mode throughout, with its own
// button bar.
const FormVariant& maintenanceVariant();

}  // namespace salary::forms
