/*
 * Decodes integers from a block of bytes it does not own, so the block must outlive the view and
 * its slices; the integer reads all reach the data through slice(), the one place where the range
 * is checked.
 */
#pragma once

#include "paradox_table.h"

#include <cstdint>
#include <span>
#include <string>

namespace salary::exchange::paradox {

// Bounds-checked little-endian reads. A read past the end throws ReadError with the
// message given for that case.
class ByteView {
public:
    ByteView(std::span<const unsigned char> data, std::string pastEndMessage)
        : data_(data), pastEnd_(std::move(pastEndMessage)) {}

    std::size_t size() const { return data_.size(); }

    std::span<const unsigned char> slice(std::size_t offset, std::size_t length) const {
        // The length is compared with what remains after offset, not offset + length with the
        // size, since that sum could wrap round: with 10 bytes, offset 8 and length 4 fail as 4 >
        // 2.
        if (offset > data_.size() || length > data_.size() - offset)
            throw ReadError(pastEnd_);
        return data_.subspan(offset, length);
    }
    std::uint8_t u8(std::size_t offset) const { return slice(offset, 1)[0]; }
    std::uint16_t u16(std::size_t offset) const {
        const auto b = slice(offset, 2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::uint32_t u32(std::size_t offset) const {
        const auto b = slice(offset, 4);
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }
    std::uint64_t u64(std::size_t offset) const {
        return u32(offset) | std::uint64_t{u32(offset + 4)} << 32;
    }

private:
    std::span<const unsigned char> data_;
    std::string pastEnd_;
};

}  // namespace salary::exchange::paradox
