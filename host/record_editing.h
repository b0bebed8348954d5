#pragma once

class QKeyEvent;

namespace salary::host {

class Form;

// The host's own record editing in edit mode: Alt+Backspace undoes the last change,
// Ins inserts a row and Ctrl+Del deletes one, in the table that has the focus (the
// history table frame, else the employees). True when the key was one of them.
bool handleRecordEditingKey(Form& form, QKeyEvent* key);

}  // namespace salary::host
