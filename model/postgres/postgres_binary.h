#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Values in PostgreSQL's binary form, of the column types the store uses: as numbers,
// or as the text the server sends for them in text form. A type is named by its oid.
namespace salary::model::postgres_binary {

// A type whose values are read here.
bool known(unsigned type);
// The bytes are the text itself.
bool isText(unsigned type);
// smallint, integer, bigint.
std::optional<std::int64_t> integer(unsigned type, std::string_view bytes);
// double precision.
std::optional<double> floating(unsigned type, std::string_view bytes);
// date, as days from 2000-01-01 (±infinity has none).
std::optional<std::int32_t> days(unsigned type, std::string_view bytes);
// What the server would have sent, with DateStyle ISO.
std::string text(unsigned type, std::string_view bytes);

}  // namespace salary::model::postgres_binary
