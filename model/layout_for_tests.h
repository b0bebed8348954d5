#pragma once

// For tests only: what a developer does by hand to add a field (see upgrade_steps.h),
// done at run time: appendFieldForTests, appendStepForTests and addFieldForTests.
#include "schema.h"
#include "upgrade_steps.h"
