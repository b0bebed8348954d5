#pragma once

#include "source_rows.h"

#include <QByteArray>

#include <optional>

namespace salary::exchange {

// The rows of a table read from its CSV file (UTF-8, a header row of field names).
// nullopt, with *error, when the file is no valid CSV or its header does not name
// exactly the table's fields.
std::optional<SourceRows> csvRows(model::TableId id, const QString& fileName, const QByteArray& content,
                                  QString* error);

}  // namespace salary::exchange
