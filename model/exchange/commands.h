#pragma once

#include "csv.h"
#include "exchange_progress.h"

#include "model/store.h"

#include <QString>
#include <QTextStream>

#include <functional>

// The import and export commands of the salary executable. Each prints what it did
// to out, in one line with the time it took, and every refusal to err, and returns
// the process exit code.
namespace salary::exchange {

inline constexpr int kExitDone = 0;
inline constexpr int kExitNothingDone = 1;
inline constexpr int kExitSomeRowsRefused = 3;


enum class FileFormat { Paradox, Csv };

// SALARY.DB, SALPERS.DB and SALHIST.DB from dir into the store, in one transaction.
int importParadox(const QString& dir, model::Store& store, bool replace, QTextStream& out, QTextStream& err);
// SALARY.csv, SALPERS.csv and SALHIST.csv from dir, with the same checks; their
// separator found from each header line when not given. Values a spreadsheet has
// probably changed are stored as given and told on err.
int importCsv(const QString& dir, model::Store& store, bool replace, std::optional<CsvSeparator> separator,
              QTextStream& out, QTextStream& err, const RowProgress& rows = {});
int exportCsv(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err);
// Whether the acting user may export the records, which go out whole; if not, err is
// told so and that nothing was written.
bool mayExportRecords(const model::Store& store, QTextStream& err);

// Reads and checks the three files of an import without a store, as the import
// would: kExitDone when they can be imported, else kExitNothingDone after telling err
// why (a file missing, unreadable or damaged, fields that are not the table's, no row
// that fits). Run before a store is created for the records. separator: as for
// importCsv.
int checkImportFiles(FileFormat format, const QString& dir, std::optional<CsvSeparator> separator, QTextStream& err);

// The same for either format, telling progress before each step (the window's
// import) and, when asked, as rows go by.
int importFiles(FileFormat format, const QString& dir, model::Store& store, bool replace, QTextStream& out,
                QTextStream& err, const Progress& progress, const RowProgress& rows = {});
// The three tables as CSV files in dir, as exportCsv does, telling progress as
// importFiles does. Paradox table files are written through pxlib, which only the
// library of paradox_export.h loads.
int exportCsvFiles(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err,
                   const Progress& progress, const RowProgress& rows = {});

}  // namespace salary::exchange
