#pragma once

#include "model/schema.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace salary::exchange {

// For each of a file's fields, in the file's order, the position of the table's field
// of that name (any letter case). Every field of the table must appear exactly once
// and no other may; otherwise nullopt, with *error naming each field that does not fit
// (the file's own names by their position only).
std::optional<std::vector<int>> matchFields(const QStringList& fileFields, const model::TableDef& table,
                                            QString* error);

}  // namespace salary::exchange
