#pragma once

#include "paradox_table.h"
#include "source_rows.h"

#include <optional>
#include <vector>

namespace salary::exchange {

// For each field of a Paradox table file, the position of the table's field it is,
// matched by name and type. nullopt, with *error, when they do not fit or the file's
// text is in another code page.
std::optional<std::vector<int>> matchParadoxFields(model::TableId id, int codePage,
                                                  const std::vector<paradox::Field>& fields, QString* error);

// A row of the file with its cells in the table's field order.
SourceRow paradoxRow(const std::vector<int>& positions, const std::vector<paradox::Cell>& fileRow);

}  // namespace salary::exchange
