#pragma once

namespace salary::host {

class Form;

enum class TableFileFormat { Paradox, Csv };

// Import and export from the window, through the import and export commands' own
// code: the record shown stored first, the folder asked for, a progress dialog that
// can be cancelled, and the commands' report of what was done and what was refused.
void importTableFiles(Form& form, TableFileFormat format);
void exportTableFiles(Form& form, TableFileFormat format);

}  // namespace salary::host
