#pragma once

#include "commands.h"

// The export of Paradox table files, written through pxlib: a library of its own, so
// that the program's other exchanges load neither pxlib nor the libraries under it.
namespace salary::exchange {

// The three tables as Paradox table files in dir; replaces files only with force.
int exportParadox(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err);

// Either format, telling progress before each step (the window's export) and, when
// asked, as rows go by.
int exportFiles(FileFormat format, const QString& dir, const model::Store& store, bool force, QTextStream& out,
                QTextStream& err, const Progress& progress, const RowProgress& rows = {});

}  // namespace salary::exchange
