#include "commands.h"
#include "parts.h"
#include "report_usage.h"

namespace salary::app {

// The report makes pages and so runs in the report part.
std::vector<Command> reportCommands() {
    return {{"report", kReportUsage, "the fiscal-year cost, the due increases or one employee's sheet", {}, true,
             kReportPart}};
}

}  // namespace salary::app
