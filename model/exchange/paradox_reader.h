#pragma once

#include "paradox_table.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace salary::exchange::paradox {

// What a table read whole into memory may hold: its cells several times over while
// they are read, checked and handed on. A table read a block at a time holds one
// block and its cells, however many records the file has.
inline constexpr std::size_t kReaderMemory = std::size_t{1} << 30;
inline constexpr std::size_t kMemoryPerCell = 64;
inline constexpr std::size_t kMaxCells = kReaderMemory / kMemoryPerCell;
inline constexpr std::size_t kLongestFieldName = 64;  // bytes; Paradox itself allows 25 characters
inline constexpr std::size_t kUtf8BytesPerCp437Byte = 3;
// The part of a file that holds every header the reader reads: the header's size is
// a 16-bit number.
inline constexpr std::size_t kLongestHeader = 65536;

// Where the reader takes a table file's bytes from, a part at a time.
class TableBytes {
public:
    virtual ~TableBytes() = default;
    virtual std::size_t size() const = 0;
    // The bytes from offset on, length of them, all inside the file; valid until the
    // next call. Throws ReadError when they cannot be read.
    virtual std::span<const unsigned char> read(std::size_t offset, std::size_t length) = 0;
};

// What a table file tells of itself before its rows.
struct TableLayout {
    int codePage = 0;
    std::vector<Field> fields;
    std::size_t records = 0;  // as the header counts them and its blocks hold
};

using Row = std::vector<Cell>;

// Reads the table a data block at a time: its layout, then the rows of each block in
// chain order. The header and the whole chain of blocks are checked before the first
// row is handed on; every offset, length, count and block link is checked against
// the file before it is followed, so any bytes give the table or a ReadError that
// says what is wrong.
void readTable(TableBytes& file, const std::function<void(const TableLayout&)>& takeLayout,
               const std::function<void(std::vector<Row>& rows)>& takeRows);

// The same for a whole table file held in memory, whose cells must fit kMaxCells.
Table readTable(std::span<const unsigned char> file);

// The bytes a table file takes by its header (the header, then its blocks), or 0 when
// the bytes given are too few for that part of the header.
std::size_t describedFileSize(std::span<const unsigned char> header);

}  // namespace salary::exchange::paradox
