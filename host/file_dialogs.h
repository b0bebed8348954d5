#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace salary::host {

// The program's file dialogs: Qt's own, never the platform's, and telling the files
// they list by name and stat alone. A dialog that opened a file to guess its type
// would, on closing it, drop every POSIX lock the process holds on that file: the
// locks SQLite holds on the store and its -wal and -shm, when the dialog lists the
// store's folder.
QFileDialog* newFileDialog(QWidget* parent, const QString& caption, const QString& filter = {});

// A folder the user picks in such a dialog; empty when they pick none.
QString pickFolder(QWidget* parent, const QString& caption);

// From now on, no dialog is the platform's, and every window the program shows
// tells the files it lists by name and stat alone, those Qt makes by itself
// included: the print dialog's file name completer lists the home folder, where the
// default store lives, and its "..." opens a file dialog of Qt's making. Needs the
// application; once is enough.
void listFilesByNameOnly();

}  // namespace salary::host
