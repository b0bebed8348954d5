#pragma once

#include "paradox_table.h"

#include <cstddef>
#include <span>

namespace salary::exchange::paradox {

// Far above any salary table; bounds what one file can make the reader hold.
inline constexpr std::size_t kMaxFileSize = 32u * 1024u * 1024u;
inline constexpr std::size_t kMaxCells = 5'000'000;
inline constexpr std::size_t kLongestFieldName = 64;  // bytes; Paradox itself allows 25 characters
inline constexpr std::size_t kUtf8BytesPerCp437Byte = 3;

// Reads a whole table file held in memory. Every offset, length, count and block link
// is checked against the file before it is followed, so any bytes give either a
// Table or a ReadError that says what is wrong.
Table readTable(std::span<const unsigned char> file);

}  // namespace salary::exchange::paradox
