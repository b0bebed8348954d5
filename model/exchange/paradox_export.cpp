/*
 * Chooses the export by format and passes the caller's streams, force and progress on unchanged.
 * exportParadox is the same path with the format fixed and an empty progress.
 */
#include "paradox_export.h"

#include "paradox_writer.h"
#include "table_export.h"

namespace salary::exchange {

int exportParadox(const QString& dir, const model::Store& store, bool force, QTextStream& out, QTextStream& err) {
    return exportFiles(FileFormat::Paradox, dir, store, force, out, err, {});
}

int exportFiles(FileFormat format, const QString& dir, const model::Store& store, bool force, QTextStream& out,
                QTextStream& err, const Progress& progress, const RowProgress& rows) {
    if (format == FileFormat::Csv)
        return exportCsvFiles(dir, store, force, out, err, progress, rows);
    // The first lambda makes a new writer at each call; the second gives the table's row limit,
    // which follows from 16-bit block numbers.
    return exportTables(
        dir, store, force, QStringLiteral(".DB"), [] { return std::make_unique<ParadoxTableWriter>(); },
        [](model::TableId id) { return std::optional(ParadoxTableWriter::mostRows(id)); }, out, err, progress, rows);
}

}  // namespace salary::exchange
