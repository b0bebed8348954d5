#pragma once

#include "options.h"

#include <vector>

namespace salary::app {

// The audit commands' usages, shown by --help and by the commands on a mistake.
const CommandForm& exportAuditForm();

// audit [--employee NAME] ... [--json | --csv], with the options of the listing.
const CommandForm& auditListingForm();
// audit seal | verify [--head SEAL] | head; the options of verify, which its form shows
// beside verify.
const CommandForm& auditSealForm();
const std::vector<DeclaredOption>& auditVerifyOptions();

}  // namespace salary::app
