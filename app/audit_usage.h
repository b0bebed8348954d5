#pragma once

#include "options.h"

#include <vector>

namespace salary::app {

// The audit commands' usages, shown by --help and by the commands on a mistake.
inline constexpr char kAuditUsage[] =
    "audit [--employee NAME] [--since YYYY-MM-DD] [--until YYYY-MM-DD] [--table T] [--json | --csv] [--db PATH]";
inline constexpr char kExportUsage[] = "export-audit DIR [--force] [--db PATH]";

// audit seal | verify [--head SEAL] | head, with the options of verify.
QString auditSealUsage();
const std::vector<OptionSpec>& auditVerifyOptions();

}  // namespace salary::app
