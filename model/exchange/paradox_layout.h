#pragma once

#include <cstddef>
#include <cstdint>

// Where a Paradox table file (.DB) keeps what the reader needs. All numbers in the
// header and in block headers are little-endian; field values are not (see the reader).
namespace salary::exchange::paradox::layout {

// Common header.
inline constexpr std::size_t kRecordSize = 0x00;      // u16
inline constexpr std::size_t kHeaderSize = 0x02;      // u16: data blocks start here
inline constexpr std::size_t kFileType = 0x04;        // u8
inline constexpr std::size_t kBlockKilobytes = 0x05;  // u8: block size in units of 1024 bytes
inline constexpr std::size_t kRecordCount = 0x06;     // u32
inline constexpr std::size_t kFileBlocks = 0x0C;      // u16
inline constexpr std::size_t kFirstBlock = 0x0E;      // u16, 0 when there is no block
inline constexpr std::size_t kFieldCount = 0x21;      // u16
inline constexpr std::size_t kEncryption1 = 0x25;     // u32
inline constexpr std::size_t kFileVersion = 0x39;     // u8
inline constexpr std::size_t kCommonHeaderEnd = 0x58;

// Data header, present in table files from version 4 on.
inline constexpr std::size_t kEncryption2 = 0x5C;     // u32
inline constexpr std::size_t kCodePage = 0x6A;        // u16
inline constexpr std::size_t kDataHeaderEnd = 0x78;

// After the headers: one (type, size) byte pair per field, a 4-byte table name
// pointer, a 4-byte name pointer per field, the table name, then the field names,
// each ended by a NUL.
inline constexpr std::size_t kFieldInfoSize = 2;
inline constexpr std::size_t kPointerSize = 4;
inline constexpr std::size_t kTableNameLength = 79;
inline constexpr std::size_t kTableNameLengthV7 = 261;

inline constexpr std::uint8_t kFileTypeKeyed = 0;
inline constexpr std::uint8_t kFileTypeUnkeyed = 2;
inline constexpr std::uint8_t kFirstVersionWithDataHeader = 5;
inline constexpr std::uint8_t kVersion7 = 12;
inline constexpr std::uint32_t kEncryptionInDataHeader = 0xFF00FF00;

// Each data block: next block, previous block (u16 each, numbered from 1, 0 ends
// the chain) and the offset of its last record (i16; minus one record when empty).
inline constexpr std::size_t kBlockNext = 0;
inline constexpr std::size_t kBlockLastRecordOffset = 4;
inline constexpr std::size_t kBlockHeaderSize = 6;

// Field type codes.
inline constexpr std::uint8_t kAlpha = 0x01;
inline constexpr std::uint8_t kDate = 0x02;
inline constexpr std::uint8_t kShort = 0x03;
inline constexpr std::uint8_t kLong = 0x04;
inline constexpr std::uint8_t kMoney = 0x05;
inline constexpr std::uint8_t kNumber = 0x06;
inline constexpr std::uint8_t kLogical = 0x09;
inline constexpr std::uint8_t kMemo = 0x0C;
inline constexpr std::uint8_t kBlob = 0x0D;
inline constexpr std::uint8_t kFormattedMemo = 0x0E;
inline constexpr std::uint8_t kOle = 0x0F;
inline constexpr std::uint8_t kGraphic = 0x10;
inline constexpr std::uint8_t kTime = 0x14;
inline constexpr std::uint8_t kTimestamp = 0x15;
inline constexpr std::uint8_t kAutoIncrement = 0x16;
inline constexpr std::uint8_t kBcd = 0x17;
inline constexpr std::uint8_t kBytes = 0x18;

// A BCD value: a sign-and-decimals byte, then 32 digits of four bits each.
inline constexpr int kBcdLength = 17;
inline constexpr int kBcdDigits = 32;

// Day 1 is January 1 of year 1; the Julian day number of day 0.
inline constexpr std::int64_t kJulianDayOfDayZero = 1721425;
inline constexpr std::int32_t kLastDay = 3652059;  // December 31, 9999

}  // namespace salary::exchange::paradox::layout
