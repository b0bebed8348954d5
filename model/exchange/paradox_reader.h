#pragma once

#include "paradox_table.h"

#include <cstddef>
#include <span>

namespace salary::exchange::paradox {

// What the reading child may hold, in the memory it is given beyond its own
// (SandboxLimits::extraMemory): the file, and its cells several times over while they
// are read, checked and sent back. A table takes as many bytes as its header
// describes, up to these.
inline constexpr std::size_t kReaderMemory = std::size_t{1} << 30;
inline constexpr std::size_t kMemoryPerFileByte = 8;
inline constexpr std::size_t kMemoryPerCell = 64;
inline constexpr std::size_t kMaxFileSize = kReaderMemory / kMemoryPerFileByte;
inline constexpr std::size_t kMaxCells = kReaderMemory / kMemoryPerCell;
inline constexpr std::size_t kLongestFieldName = 64;  // bytes; Paradox itself allows 25 characters
inline constexpr std::size_t kUtf8BytesPerCp437Byte = 3;

// Reads a whole table file held in memory. Every offset, length, count and block link
// is checked against the file before it is followed, so any bytes give either a
// Table or a ReadError that says what is wrong.
Table readTable(std::span<const unsigned char> file);

// The bytes a table file takes by its header (the header, then its blocks), or 0 when
// the bytes given are too few for that part of the header.
std::size_t describedFileSize(std::span<const unsigned char> header);

}  // namespace salary::exchange::paradox
