/*
 * Decodes a Paradox table from untrusted bytes, checking each number of the header before relying
 * on it. readTable reads the header, refuses encrypted tables, reads the field descriptions and
 * walks the chain of blocks; only then does it hand out the layout and decode the rows block by
 * block. Structural faults throw ReadError and end the reading, while a single value that makes no
 * sense becomes a BadValue in its cell. The bytes come through TableBytes, so the same code serves
 * a file read in windows and one held in memory.
 */
#include "paradox_reader.h"

#include "byte_view.h"
#include "cp437.h"
#include "paradox_layout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace salary::exchange::paradox {
namespace {

namespace L = layout;

[[noreturn]] void fail(const std::string& what) { throw ReadError(what); }

// The header's numbers. readHeader checks the sizes and the version; the record count and the
// block numbers are tested later by walkBlocks.
struct Header {
    std::size_t recordSize = 0;
    std::size_t headerSize = 0;
    std::size_t blockSize = 0;
    std::uint32_t recordCount = 0;
    std::uint16_t fileBlocks = 0;
    std::uint16_t firstBlock = 0;
    std::uint8_t version = 0;
};

// The length a field of the type takes in a record, from the size byte of its
// descriptor; 0 when the pair is not a valid field.
int fieldLength(std::uint8_t type, std::uint8_t sizeByte) {
    // Types of one possible size must state that size: a date with size byte 4 gives 4, with 8 it
    // gives 0 and is refused.
    const auto fixed = [&](int length) { return sizeByte == length ? length : 0; };
    switch (type) {
    case L::kAlpha:
    case L::kBytes: return sizeByte;
    case L::kDate:
    case L::kLong:
    case L::kTime:
    case L::kAutoIncrement: return fixed(4);
    case L::kShort: return fixed(2);
    case L::kMoney:
    case L::kNumber:
    case L::kTimestamp: return fixed(8);
    case L::kLogical: return fixed(1);
    // For BCD the size byte holds the number of decimals, not the length: a size of 2 still takes
    // 17 bytes in the record.
    case L::kBcd: return sizeByte <= L::kBcdDigits ? L::kBcdLength : 0;
    case L::kMemo:
    case L::kBlob:
    case L::kFormattedMemo:
    case L::kOle:
    case L::kGraphic: return sizeByte > 10 ? sizeByte : 0;  // a 10-byte link after the leader
    default: return 0;
    }
}

std::string hexByte(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[(value >> 4) & 0xF] + kDigits[value & 0xF];
}

Header readHeader(const ByteView& file, std::size_t fileSize) {
    // This comes before any other read, so the fixed offsets of the common header lie inside the
    // file.
    if (fileSize < L::kCommonHeaderEnd)
        fail("the file is " + std::to_string(fileSize) +
             " bytes long, too short for a Paradox table header");
    const auto fileType = file.u8(L::kFileType);
    if (fileType != L::kFileTypeKeyed && fileType != L::kFileTypeUnkeyed)
        fail("this is not a Paradox table (.DB) file: its file type is " +
             std::to_string(fileType));
    Header h;
    h.version = file.u8(L::kFileVersion);
    if (h.version < 3 || h.version > L::kVersion7)
        fail("the file has an unknown Paradox file version (" + std::to_string(h.version) + ")");
    const auto kilobytes = file.u8(L::kBlockKilobytes);
    if (kilobytes < 1 || kilobytes > 32)
        fail("the header gives a block size of " + std::to_string(kilobytes) +
             " KB; Paradox uses 1 to 32 KB");
    h.blockSize = std::size_t{kilobytes} * 1024;
    h.recordSize = file.u16(L::kRecordSize);
    // At least one record has to fit behind the block header: 2 KB blocks allow at most 2042
    // bytes. Refusing 0 here also keeps walkBlocks from dividing by it.
    if (h.recordSize == 0 || h.recordSize > h.blockSize - L::kBlockHeaderSize)
        fail("the header gives a record size of " + std::to_string(h.recordSize) +
             " bytes, which does not fit its blocks of " + std::to_string(h.blockSize) + " bytes");
    h.headerSize = file.u16(L::kHeaderSize);
    if (h.headerSize > fileSize)
        fail("the header claims " + std::to_string(h.headerSize) + " bytes, but the file has only " +
             std::to_string(fileSize));
    h.recordCount = file.u32(L::kRecordCount);
    h.fileBlocks = file.u16(L::kFileBlocks);
    h.firstBlock = file.u16(L::kFirstBlock);
    return h;
}

bool hasDataHeader(const Header& h) { return h.version >= L::kFirstVersionWithDataHeader; }

void refuseEncrypted(const ByteView& file, const Header& h) {
    // A key of 0 means no password. The marker value says that the real key is in the data header,
    // so it is looked up there before the test.
    std::uint32_t key = file.u32(L::kEncryption1);
    if (key == L::kEncryptionInDataHeader && hasDataHeader(h))
        key = file.u32(L::kEncryption2);
    if (key != 0)
        fail("the table is password-protected; remove its password in Paradox and export again");
}

// Makes two passes: one over the type and size pairs, one over the names, which lie behind
// pointers that are skipped.
std::vector<Field> readFields(const ByteView& file, const Header& h) {
    const std::size_t count = file.u16(L::kFieldCount);
    if (count == 0 || count > 255)
        fail("the header gives " + std::to_string(count) + " fields; a table has 1 to 255");
    std::size_t pos = hasDataHeader(h) ? L::kDataHeaderEnd : L::kCommonHeaderEnd;
    const auto info = file.slice(pos, count * L::kFieldInfoSize);
    std::vector<Field> fields(count);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto type = info[2 * i];
        const auto sizeByte = info[2 * i + 1];
        const int length = fieldLength(type, sizeByte);
        if (length == 0)
            fail("field " + std::to_string(i + 1) + " has type code " + hexByte(type) +
                 " with size " + std::to_string(sizeByte) + ", which is no valid Paradox field");
        fields[i] = Field{{}, type, length, type == L::kBcd ? sizeByte : 0};
        total += static_cast<std::size_t>(length);
    }
    // Row decoding relies on this: fields sliced one after another then fill a record exactly and
    // cannot run into the next.
    if (total != h.recordSize)
        fail("the field lengths add up to " + std::to_string(total) + " bytes, but the header gives " +
             std::to_string(h.recordSize) + " bytes per record");

    // With six fields and a data header, this skips 6 * 6 + 4 = 40 bytes and then a table name of
    // 79, so the first field name starts at 120 + 119 = 239.
    pos += count * (L::kFieldInfoSize + L::kPointerSize) + L::kPointerSize;
    pos += h.version == L::kVersion7 ? L::kTableNameLengthV7 : L::kTableNameLength;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t end = pos;
        // The scan may go one byte beyond the longest name, which is how the test below recognizes
        // a name that is too long.
        while (end < h.headerSize && end - pos <= kLongestFieldName && file.u8(end) != 0)
            ++end;
        if (end >= h.headerSize || end - pos > kLongestFieldName)
            fail("the name of field " + std::to_string(i + 1) + " does not end inside the header");
        const auto name = file.slice(pos, end - pos);
        fields[i].name = cp437ToUtf8({reinterpret_cast<const char*>(name.data()), name.size()});
        // Skips the NUL, so an empty name still moves on by one byte.
        pos = end + 1;
    }
    return fields;
}

struct Block {
    std::size_t start;  // offset of its block header
    std::size_t records;
};

// The data blocks in chain order. Each link must name a block that exists, lies whole
// inside the file and has not been visited yet.
std::vector<Block> walkBlocks(TableBytes& file, const Header& h) {
    // Blocks of 2048 bytes with records of 32 hold 2042 / 32 = 63 of them.
    const std::size_t perBlock = (h.blockSize - L::kBlockHeaderSize) / h.recordSize;
    // Blocks are numbered from 1, so entry 0 stays unused. The marks guarantee that a chain
    // leading back into itself ends.
    std::vector<bool> visited(std::size_t{h.fileBlocks} + 1, false);
    std::vector<Block> blocks;
    std::size_t total = 0;
    for (std::size_t n = h.firstBlock; n != 0;) {
        if (n > h.fileBlocks)
            fail("a block link points to block " + std::to_string(n) + ", but the header gives " +
                 std::to_string(h.fileBlocks) + " blocks");
        if (visited[n])
            fail("the chain of data blocks returns to block " + std::to_string(n));
        visited[n] = true;
        // Block 1 follows the header directly: with a header and blocks of 2048 bytes, block 3
        // starts at 6144.
        const std::size_t start = h.headerSize + (n - 1) * h.blockSize;
        // The start is compared first, because the unsigned subtraction would wrap if it lay past
        // the end.
        if (start > file.size() || h.blockSize > file.size() - start)
            fail("data block " + std::to_string(n) + " lies past the end of the file (" +
                 std::to_string(file.size()) + " bytes); the file may be cut short");
        const ByteView blockHeader(file.read(start, L::kBlockHeaderSize), "a block header is cut short");
        const long lastOffset = blockHeader.i16(L::kBlockLastRecordOffset);
        const long size = static_cast<long>(h.recordSize);
        // Records of 32 bytes give -32 for an empty block, 0 for one record and 64 for three. An
        // offset of 65 is refused, as it falls between records.
        if (lastOffset < -size || (lastOffset + size) % size != 0 ||
            static_cast<std::size_t>((lastOffset + size) / size) > perBlock)
            fail("data block " + std::to_string(n) + " claims records up to byte " +
                 std::to_string(lastOffset) + ", which does not fit records of " +
                 std::to_string(h.recordSize) + " bytes in its " + std::to_string(h.blockSize) +
                 " bytes");
        const auto records = static_cast<std::size_t>((lastOffset + size) / size);
        total += records;
        if (total > h.recordCount)
            break;  // reported below with the header's count
        blocks.push_back({start, records});
        n = blockHeader.u16(L::kBlockNext);
    }
    // A first block of 0 skips the loop, so an empty table passes only if the header counts no
    // records either.
    if (total != h.recordCount)
        fail("the header counts " + std::to_string(h.recordCount) + " records, but its data blocks " +
             (total > h.recordCount ? "hold more" : "hold " + std::to_string(total)));
    return blocks;
}

// Values are stored big-endian with the sign bit flipped so that bytes sort like the
// values; all zero bytes are blank.
bool allZero(std::span<const unsigned char> bytes) {
    for (const auto b : bytes)
        if (b != 0)
            return false;
    return true;
}

// Takes up to eight bytes; with more, the first ones would be shifted out.
std::uint64_t bigEndian(std::span<const unsigned char> bytes) {
    std::uint64_t v = 0;
    for (const auto b : bytes)
        v = v << 8 | b;
    return v;
}

Cell decodeDate(std::span<const unsigned char> bytes) {
    if (allZero(bytes))
        return Blank{};
    // Day 730000 is 0x000B2390 and is stored as 80 0B 23 90; flipping the top bit gives it back.
    const auto day = static_cast<std::int32_t>(static_cast<std::uint32_t>(bigEndian(bytes)) ^ 0x80000000u);
    if (day < 1 || day > L::kLastDay)
        return BadValue{"is no date between 1 January 1 and 31 December 9999"};
    return Date{day};
}

Cell decodeLogical(unsigned char byte) {
    switch (byte) {
    case 0x00: return Blank{};
    case 0x80: return false;
    case 0x81: return true;
    default: return BadValue{"is neither true nor false (byte " + hexByte(byte) + ")"};
    }
}

Cell decodeDouble(std::span<const unsigned char> bytes) {
    if (allZero(bytes))
        return Blank{};
    std::uint64_t bits = bigEndian(bytes);
    // A set top bit marks a positive number, which needs that bit cleared; a negative one was
    // stored with all its bits inverted. So 1.0 is stored as BF F0 and six zero bytes, and -1.0 as
    // 40 0F and six bytes FF.
    bits = (bits >> 63) ? bits & ~(std::uint64_t{1} << 63) : ~bits;
    const auto value = std::bit_cast<double>(bits);
    if (!std::isfinite(value))
        return BadValue{"is not a finite number"};
    return value;
}

Cell decodeBcd(std::span<const unsigned char> bytes, int decimals) {
    if (bytes[0] == 0)
        return Blank{};
    // The low six bits repeat the field's decimals. A difference would put the decimal point in
    // the wrong place, so the value is refused.
    if ((bytes[0] & 0x3F) != decimals)
        return BadValue{"holds " + std::to_string(bytes[0] & 0x3F) + " decimals where its field has " +
                        std::to_string(decimals)};
    // A clear top bit means negative, and then the digits are stored inverted as well.
    const bool negative = (bytes[0] & 0x80) == 0;
    std::string text = negative ? "-0" : "0";
    for (int i = 0; i < L::kBcdDigits; ++i) {
        // With 2 decimals the point goes before digit 30, counted from 0. With none the place
        // would be 32, which the loop does not reach, so no point is written.
        if (i == L::kBcdDigits - decimals)
            text += '.';
        const unsigned char b = bytes[static_cast<std::size_t>(1 + i / 2)];
        // Each byte holds two digits, the earlier one in its high half.
        unsigned digit = (i % 2 == 0 ? b >> 4 : b) & 0xFu;
        if (negative)
            digit ^= 0xFu;
        if (digit > 9)
            return BadValue{"is no decimal number"};
        text += static_cast<char>('0' + digit);
    }
    double value = 0;
    // from_chars ignores the locale, so the point is read as such everywhere. The whole text must
    // be used up for the value to count.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return BadValue{"is no decimal number a double can hold"};
    return value;
}

// The bytes are exactly the field's length, at least one because fieldLength refuses 0, so looking
// at the first byte is possible.
Cell decode(const Field& field, std::span<const unsigned char> bytes) {
    switch (field.typeCode) {
    case L::kAlpha: {
        std::size_t length = 0;
        // Text ends at the first NUL or fills the field; whatever follows a NUL is ignored.
        while (length < bytes.size() && bytes[length] != 0)
            ++length;
        if (length == 0)
            return Blank{};
        return cp437ToUtf8({reinterpret_cast<const char*>(bytes.data()), length});
    }
    case L::kDate: return decodeDate(bytes);
    case L::kLogical: return decodeLogical(bytes[0]);
    case L::kNumber:
    case L::kMoney: return decodeDouble(bytes);
    case L::kBcd: return decodeBcd(bytes, field.decimals);
    // The other types that fieldLength accepts, such as kShort or kMemo, come out blank; the type
    // code in the layout tells such a field from one without values.
    default: return Blank{};
    }
}

// A file held whole in memory.
class MemoryBytes : public TableBytes {
public:
    // The bytes are not copied, so they must outlive this object.
    explicit MemoryBytes(std::span<const unsigned char> data) : data_(data) {}
    std::size_t size() const override { return data_.size(); }
    std::span<const unsigned char> read(std::size_t offset, std::size_t length) override {
        return data_.subspan(offset, length);
    }

private:
    std::span<const unsigned char> data_;
};

}  // namespace

// The size the header claims, without judging whether its numbers make sense; 0 when there is too
// little of it to tell.
std::size_t describedFileSize(std::span<const unsigned char> header) {
    if (header.size() < L::kCommonHeaderEnd)
        return 0;
    const ByteView h(header, "the header is cut short");
    return std::size_t{h.u16(L::kHeaderSize)} + std::size_t{h.u16(L::kFileBlocks)} * h.u8(L::kBlockKilobytes) * 1024;
}

// Calls takeLayout once and then takeRows for each block, even an empty one. The rows may be moved
// from, but the vector is reused for the next block, so references into it do not last.
void readTable(TableBytes& file, const std::function<void(const TableLayout&)>& takeLayout,
               const std::function<void(std::vector<Row>& rows)>& takeRows) {
    // Every header the reader reads lies in the first kLongestHeader bytes.
    const std::size_t headerBytes = std::min(file.size(), kLongestHeader);
    const ByteView head(file.read(0, headerBytes), "the file ends at byte " + std::to_string(file.size()) +
                                                       ", before the end of what its header describes");
    const Header header = readHeader(head, file.size());
    refuseEncrypted(head, header);
    TableLayout layout;
    layout.fields = readFields(head, header);
    if (hasDataHeader(header))
        layout.codePage = head.u16(L::kCodePage);
    // The header view is not used from here on, since reading blocks may replace the memory behind
    // it. Walking the whole chain first means that a broken link is found before any row is handed
    // out.
    const std::vector<Block> blocks = walkBlocks(file, header);
    layout.records = header.recordCount;
    takeLayout(layout);
    std::vector<Row> rows;
    for (const Block& block : blocks) {
        const ByteView data(file.read(block.start, header.blockSize), "a data block is cut short");
        rows.clear();
        for (std::size_t r = 0; r < block.records; ++r) {
            // With records of 32 bytes, record 2, counted from 0, starts at 6 + 64 = 70.
            std::size_t offset = L::kBlockHeaderSize + r * header.recordSize;
            auto& row = rows.emplace_back();
            row.reserve(layout.fields.size());
            for (const Field& field : layout.fields) {
                const auto length = static_cast<std::size_t>(field.length);
                row.push_back(decode(field, data.slice(offset, length)));
                offset += length;
            }
        }
        takeRows(rows);
    }
}

// Gathers the streamed rows into one table; the data is needed only during the call.
Table readTable(std::span<const unsigned char> data) {
    MemoryBytes file(data);
    Table table;
    readTable(
        file,
        [&](const TableLayout& layout) {
            // Tested before the reserve below, so a large record count is refused before memory is
            // set aside for it. The division is possible because readFields refuses a table
            // without fields.
            if (layout.records > kMaxCells / layout.fields.size())
                fail("the table holds " + std::to_string(layout.records) + " records, more than this program reads");
            table.codePage = layout.codePage;
            table.fields = layout.fields;
            table.rows.reserve(layout.records);
        },
        [&](std::vector<Row>& rows) {
            for (Row& row : rows)
                table.rows.push_back(std::move(row));
        });
    return table;
}

}  // namespace salary::exchange::paradox
