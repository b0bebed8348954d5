#pragma once

#include <optional>

class QKeyEvent;

namespace salary::host {

class Form;

// The host's own record commands. In edit mode Alt+Backspace (or Ctrl+Z) undoes the
// last change and Ctrl+Shift+Z (or Ctrl+Y) redoes it, Ins inserts a row and Ctrl+Del
// deletes one, in the table that has the focus (the history table frame, else the
// master rows). Ctrl+S stores the record shown now.
enum class RecordCommand { StoreRecord, Undo, Redo, Insert, Delete };

std::optional<RecordCommand> recordCommandOf(const QKeyEvent* key);

// Runs a command as its key does, the user told when it is refused; the menu's
// entries come here too.
void runRecordCommand(Form& form, RecordCommand command);

// True when the key was one of the commands (and it ran).
bool handleRecordEditingKey(Form& form, QKeyEvent* key);

}  // namespace salary::host
