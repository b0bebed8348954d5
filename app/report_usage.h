#pragma once

namespace salary::app {

// The report command's usage, shown by --help and by the command itself on a mistake.
inline constexpr char kReportUsage[] =
    "report cost [--as-of DATE | --fiscal-year YYYY] [--by fund|program|org|employee] (--pdf FILE | --csv FILE | "
    "--json) [--force]\n"
    "       salary report due [--within DAYS] [--as-of DATE] (--pdf FILE | --csv FILE | --json) [--force]\n"
    "       salary report sheet NAME [--as-of DATE] (--pdf FILE | --json) [--force]";

}  // namespace salary::app
