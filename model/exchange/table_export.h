#pragma once

#include "exchange_progress.h"
#include "table_file_writer.h"

#include "model/store.h"

#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

namespace salary::exchange {

using MakeWriter = std::function<std::unique_ptr<TableFileWriter>()>;
// The most rows a table's file holds, when its format limits them.
using MostRows = std::function<std::optional<qint64>(model::TableId)>;

// The three tables written into dir as files named by their table and extension, one
// writer each from makeWriter, whole or not at all; refused before any file is
// written when a table holds more rows than its file does. Replaces files only with
// force.
int exportTables(const QString& dir, const model::Store& store, bool force, const QString& extension,
                 const MakeWriter& makeWriter, const MostRows& mostRows, QTextStream& out, QTextStream& err,
                 const Progress& progress, const RowProgress& rowProgress);

}  // namespace salary::exchange
