#pragma once

#include "schema.h"
#include "upgrade_steps.h"

namespace salary::model {

// For tests only: what a developer does by hand to add a field (see upgrade_steps.h),
// done at run time, so that a test sees new and upgraded stores take a field the
// documented way. Call before any store opens; there is no taking it back.
void appendFieldForTests(TableId table, const FieldDef& field);
void appendStepForTests(const UpgradeStep& step);

// Adds the field at the end of its table in one more layout, with its step.
void addFieldForTests(TableId table, FieldDef field);

}  // namespace salary::model
