#include "commands.h"

#include "audit_usage.h"
#include "parts.h"

namespace salary::app {

// The change log's export is written through the exchange library, and the listing
// shares its CSV with it: both run in the exchange part.
std::vector<Command> auditCommands() {
    return {
        {"audit", kAuditUsage, "list the change log, oldest first; personal values hidden without the update right",
         {}, false, kExchangePart},
        {"audit", kSealUsage,
         "seal unsealed entries, check the seals (and that a noted head seal is still there), or print the head seal",
         {}, false, kExchangePart},
        {"export-audit", kExportUsage, "write the change log with its seals as CSV into DIR", {}, false, kExchangePart},
    };
}

}  // namespace salary::app
