#pragma once

#include "cost_report.h"

namespace salary::reports {

// The cost report as a spreadsheet file: its title lines, one row of headings, then
// a row per line as the CSV has them, the codes as text and the amounts as numbers.
// Replaces a file at path only with force. False with *error set when the lines
// cannot be read back or the file cannot be written; nothing is left at path then.
bool writeCostXlsx(const CostReport& report, const QString& path, bool force, QString* error);

}  // namespace salary::reports
