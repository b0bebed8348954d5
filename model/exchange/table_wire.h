#pragma once

#include "paradox_table.h"

#include <string>
#include <string_view>

// How a reader process hands its Table to the program: a flat byte string that the
// receiving side checks in full before it trusts a single value.
namespace salary::exchange::paradox {

std::string serialize(const Table& table);

// Reads what serialize() wrote. Anything else (a count that does not match, a value
// of the wrong kind for its field, bytes left over) throws ReadError.
Table deserialize(std::string_view bytes);

}  // namespace salary::exchange::paradox
