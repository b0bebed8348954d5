#pragma once

namespace salary::app {

// The report command's forms, each shown by --help on a line of its own, all three by
// the command itself on a mistake.
inline constexpr char kReportCostUsage[] =
    "report cost [--as-of DATE | --fiscal-year YYYY] [--by fund|program|org|employee] (--pdf FILE | --csv FILE | "
    "--xlsx FILE | --json) [--force]";
inline constexpr char kReportDueUsage[] =
    "report due [--within DAYS] [--as-of DATE] (--pdf FILE | --csv FILE | --xlsx FILE | --json) [--force]";
inline constexpr char kReportSheetUsage[] = "report sheet NAME [--as-of DATE] (--pdf FILE | --json) [--force]";
inline constexpr const char* kReportUsages[] = {kReportCostUsage, kReportDueUsage, kReportSheetUsage};

}  // namespace salary::app
