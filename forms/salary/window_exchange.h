#pragma once

#include "model/exchange/commands.h"

namespace salary::forms {

class SalaryForm;

// Import and export from the window, through the import and export commands' own
// code: the folder asked for, a progress dialog that can be cancelled, and the
// commands' report of what was done and what was refused.
void importTables(SalaryForm& form, exchange::FileFormat format);
void exportTables(SalaryForm& form, exchange::FileFormat format);

}  // namespace salary::forms
