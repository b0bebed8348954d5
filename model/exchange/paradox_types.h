#pragma once

#include "model/schema.h"

#include <QString>

#include <cstdint>

// How the table's field types appear in a Paradox table file.
namespace salary::exchange {

std::uint8_t paradoxTypeCode(model::FieldType type);

// Bytes a value of the field takes in a record.
int paradoxLength(const model::FieldDef& field);

// A type as Paradox shows it: "A24", "N", "$", "#2", ...
QString paradoxTypeName(std::uint8_t typeCode, int length, int decimals);

}  // namespace salary::exchange
