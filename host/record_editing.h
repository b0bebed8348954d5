#pragma once

class QAction;

namespace salary::host {

class Form;

// The host's record commands. In edit mode Ctrl+Z (or Alt+Backspace) undoes the last
// change and Ctrl+Shift+Z (or Ctrl+Y) redoes it, Ins inserts a row and Ctrl+Del
// deletes one, in the table that has the focus (the history table frame, else the
// master rows). Ctrl+S stores the record shown now.
enum class RecordCommand { StoreRecord, Undo, Redo, Insert, Delete };

// Gives the form the commands as its window's actions, with their keys, taken as the
// form's keys (Form::addKeyAction); outside edit mode only Ctrl+S is, the others go on
// to the object.
void addRecordCommands(Form& form);
// A command's action, for the form's menus: "Undo", "Redo", "Store record", "Insert", "Delete".
QAction* recordAction(const Form& form, RecordCommand command);

// Runs a command as its action does, the user told when it is refused.
void runRecordCommand(Form& form, RecordCommand command);

}  // namespace salary::host
