#pragma once

#include "due_report.h"

namespace salary::reports {

// The due report as a spreadsheet file: its title lines, one row of headings, then a
// row per line as the CSV has them, dates as dates, codes and grades as text, the
// days as a signed number. Replaces a file at path only with force. False with
// *error set when the lines cannot be read back or the file cannot be written;
// nothing is left at path then.
bool writeDueXlsx(const DueReport& report, const QString& path, bool force, QString* error);

}  // namespace salary::reports
