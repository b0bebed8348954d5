#pragma once

#include "options.h"

#include "model/exchange/commands.h"
#include "model/store.h"

#include <QTextStream>

#include <functional>

namespace salary::app {

// What an exchange command writes besides CSV, brought by the part that runs it:
// Paradox table files (pxlib, with libgsf, GIO and libxml2) and the tables as one
// spreadsheet file (libxlsxwriter). The program opens the part of the files asked for,
// so CSV and the change log load neither; a part leaves empty what it does not write.
struct ExchangeFileWriters {
    using Write = std::function<int(const QString& target, const model::Store& store, bool force, QTextStream& out,
                                    QTextStream& err, const exchange::RowProgress& rows)>;
    Write paradox = {};   // into a folder
    Write workbook = {};  // into one file
};

// The exchange command named name, in the application the part made.
int runExchangeCommand(const ExchangeFileWriters& files, const char* name, const CommonOptions& options,
                       QTextStream& out, QTextStream& err);

}  // namespace salary::app
