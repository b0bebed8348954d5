/*
 * Flattens a Table into a byte string and rebuilds it, with Writer and Reader as the two mirrored
 * ends. The bytes are a four-character mark, the code page, the field count and fields, the row
 * count, then the cells row by row, each a tag byte followed by its value. Nothing marks where a
 * row or field ends, so both directions must handle the same items in the same order and widths.
 * Reading checks each cell against the field definition read before it.
 */
#include "table_wire.h"

#include "byte_view.h"
#include "paradox_layout.h"
#include "paradox_reader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace salary::exchange::paradox {
namespace {

namespace L = layout;

constexpr std::string_view kMagic = "PXT1";
constexpr std::size_t kLongestReason = 200;

// These numbers go over the wire: serialize() writes cell.index() and readCell() casts the byte
// back. The asserts below stop the build if Cell's alternatives are reordered without this list.
enum Tag : std::uint8_t { kBlank, kText, kDate, kLogical, kDouble, kBad };
// A cell's tag is its index in Cell.
static_assert(std::is_same_v<std::variant_alternative_t<kText, Cell>, std::string>);
static_assert(std::is_same_v<std::variant_alternative_t<kDate, Cell>, Date>);
static_assert(std::is_same_v<std::variant_alternative_t<kLogical, Cell>, bool>);
static_assert(std::is_same_v<std::variant_alternative_t<kDouble, Cell>, double>);
static_assert(std::is_same_v<std::variant_alternative_t<kBad, Cell>, BadValue>);

// Puts numbers low byte first, so u16(0x1234) appends 34 then 12; text is its length in bytes as
// four bytes, then the bytes themselves.
class Writer {
public:
    void u8(unsigned v) { out += static_cast<char>(v & 0xFF); }
    void u16(unsigned v) { u8(v), u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void u64(std::uint64_t v) { u32(static_cast<std::uint32_t>(v)), u32(static_cast<std::uint32_t>(v >> 32)); }
    void text(std::string_view s) { u32(static_cast<std::uint32_t>(s.size())), out += s; }
    std::string out;
};

class Reader {
public:
    explicit Reader(std::string_view bytes)
        : view_({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                "the reader's result ends early") {}
    std::uint8_t u8() { return view_.u8(advance(1)); }
    std::uint16_t u16() { return view_.u16(advance(2)); }
    std::uint32_t u32() { return view_.u32(advance(4)); }
    std::uint64_t u64() { return view_.u64(advance(8)); }
    std::string text(std::size_t longest) {
        const std::size_t length = u32();
        // The length comes from the input, so it is held against the caller's bound before any
        // bytes are sliced or copied.
        if (length > longest)
            throw ReadError("the reader's result holds a text longer than its field");
        const auto bytes = view_.slice(advance(length), length);
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    bool atEnd() const { return pos_ == view_.size(); }

private:
    // Returns the position before the step: u8() and then u32() on a fresh Reader read at 0 and 1
    // and leave pos_ at 5.
    std::size_t advance(std::size_t n) {
        const std::size_t at = pos_;
        pos_ += n;
        return at;
    }
    ByteView view_;
    std::size_t pos_ = 0;
};

// The tag a decoded value of the field's type carries; Blank and BadValue fit any.
Tag valueTag(std::uint8_t typeCode) {
    switch (typeCode) {
    case L::kAlpha: return kText;
    case L::kDate: return kDate;
    case L::kLogical: return kLogical;
    case L::kNumber:
    case L::kMoney:
    case L::kBcd: return kDouble;
    // A type code without a case gets kBlank, so readCell() accepts only blank and bad cells for
    // such a field.
    default: return kBlank;
    }
}

Field readField(Reader& in) {
    Field f;
    f.typeCode = in.u8();
    f.length = in.u16();
    f.decimals = in.u8();
    // The bound counts UTF-8 bytes, which can outnumber the code page 437 bytes of the same name.
    f.name = in.text(kLongestFieldName * kUtf8BytesPerCp437Byte);
    if (f.length < 1 || f.length > 255 || f.decimals > L::kBcdDigits)
        throw ReadError("the reader's result holds an impossible field");
    return f;
}

Cell readCell(Reader& in, const Field& field) {
    const auto tag = static_cast<Tag>(in.u8());
    // An unknown tag fails here too, since it never equals what valueTag() returns.
    if (tag != kBlank && tag != kBad && tag != valueTag(field.typeCode))
        throw ReadError("the reader's result holds a value of the wrong type for field " +
                          field.name);
    switch (tag) {
    case kBlank: return Blank{};
    case kText: return in.text(static_cast<std::size_t>(field.length) * kUtf8BytesPerCp437Byte);
    case kDate: {
        // The cast restores the sign: FFFFFFFF becomes -1 and fails the lower bound.
        const auto day = static_cast<std::int32_t>(in.u32());
        if (day < 1 || day > L::kLastDay)
            throw ReadError("the reader's result holds a date out of range");
        return Date{day};
    }
    case kLogical: {
        const auto b = in.u8();
        if (b > 1)
            throw ReadError("the reader's result holds a logical that is neither true nor false");
        return b == 1;
    }
    case kDouble: {
        const auto value = std::bit_cast<double>(in.u64());
        if (!std::isfinite(value))
            throw ReadError("the reader's result holds a number that is not finite");
        return value;
    }
    case kBad: return BadValue{in.text(kLongestReason)};
    }
    throw ReadError("the reader's result holds an unknown kind of value");
}

}  // namespace

// No cell count is written per row, so every row must hold exactly one cell per field, or
// deserialize() reads the following cells against the wrong fields.
std::string serialize(const Table& table) {
    Writer w;
    w.out += kMagic;
    w.u16(static_cast<unsigned>(table.codePage));
    w.u16(static_cast<unsigned>(table.fields.size()));
    for (const Field& f : table.fields) {
        w.u8(f.typeCode);
        w.u16(static_cast<unsigned>(f.length));
        w.u8(static_cast<unsigned>(f.decimals));
        w.text(f.name);
    }
    w.u32(static_cast<std::uint32_t>(table.rows.size()));
    for (const auto& row : table.rows) {
        for (const Cell& cell : row) {
            // A blank cell is this byte alone; no branch below adds to it.
            w.u8(static_cast<unsigned>(cell.index()));
            if (const auto* s = std::get_if<std::string>(&cell))
                w.text(*s);
            else if (const auto* d = std::get_if<Date>(&cell))
                w.u32(static_cast<std::uint32_t>(d->day));
            else if (const auto* b = std::get_if<bool>(&cell))
                w.u8(*b ? 1 : 0);
            else if (const auto* v = std::get_if<double>(&cell))
                w.u64(std::bit_cast<std::uint64_t>(*v));
            else if (const auto* bad = std::get_if<BadValue>(&cell))
                w.text(bad->reason.substr(0, kLongestReason));
        }
    }
    return w.out;
}

Table deserialize(std::string_view bytes) {
    if (!bytes.starts_with(kMagic))
        throw ReadError("the reader's result is not a table");
    Reader in(bytes.substr(kMagic.size()));
    Table table;
    table.codePage = in.u16();
    const std::size_t fieldCount = in.u16();
    // Refusing zero also keeps the divisions by fieldCount below defined.
    if (fieldCount == 0 || fieldCount > 255)
        throw ReadError("the reader's result holds an impossible number of fields");
    for (std::size_t i = 0; i < fieldCount; ++i)
        table.fields.push_back(readField(in));
    const std::size_t rowCount = in.u32();
    // Each cell takes at least its tag byte, so 1000 bytes with 10 fields can hold no more than
    // 100 rows. Dividing avoids the overflow a product could have, and checking before reserve()
    // keeps a false count from claiming memory.
    if (rowCount > kMaxCells / fieldCount || rowCount > bytes.size() / fieldCount)
        throw ReadError("the reader's result holds more values than it has bytes for");
    table.rows.reserve(rowCount);
    for (std::size_t r = 0; r < rowCount; ++r) {
        auto& row = table.rows.emplace_back();
        row.reserve(fieldCount);
        for (const Field& f : table.fields)
            row.push_back(readCell(in, f));
    }
    if (!in.atEnd())
        throw ReadError("the reader's result has bytes after its last value");
    return table;
}

}  // namespace salary::exchange::paradox
