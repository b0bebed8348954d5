#pragma once

#include "options.h"

#include <vector>

namespace salary::app {

// The audit commands' usages, shown by --help and by the commands on a mistake.
inline constexpr char kExportUsage[] = "export-audit DIR [--force] [--db PATH]";

// audit [--employee NAME] ... [--json | --csv], with the options of the listing.
QString auditUsage();
const std::vector<OptionSpec>& auditListingOptions();
// audit seal | verify [--head SEAL] | head, with the options of verify.
QString auditSealUsage();
const std::vector<OptionSpec>& auditVerifyOptions();

}  // namespace salary::app
