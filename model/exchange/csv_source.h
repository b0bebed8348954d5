#pragma once

#include "csv.h"
#include "source_rows.h"

#include <QIODevice>

#include <optional>

namespace salary::exchange {

class SpreadsheetChanges;

struct CsvReading {
    std::optional<CsvSeparator> separator;  // found from the header line when not given
    SpreadsheetChanges* changes = nullptr;  // told each cell, when given
};

// The rows of a table read from its CSV file (UTF-8, a header row of field names), a
// block at a time, each handed to each as soon as it is read. false, with *error,
// when the file is no valid CSV, its header does not name exactly the table's fields,
// or each stops.
bool readCsvRows(model::TableId id, QIODevice& file, const CsvReading& reading, const EachSourceRow& each,
                 QString* error);

}  // namespace salary::exchange
