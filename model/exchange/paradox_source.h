#pragma once

#include "paradox_table.h"
#include "source_rows.h"

#include <optional>

namespace salary::exchange {

// The rows of a table read from its Paradox file, with the file's fields matched by
// name and type against the table's. nullopt, with *error, when they do not fit or
// the file's text is in another code page.
std::optional<SourceRows> paradoxRows(model::TableId id, const QString& fileName, const paradox::Table& file,
                                      QString* error);

}  // namespace salary::exchange
