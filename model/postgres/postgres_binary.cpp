/*
 * Turns the bytes of one PostgreSQL binary value into a number or into text, choosing the reading
 * by the type's oid. Multi-byte numbers are assembled by unsignedAt, and the typed readers then
 * reinterpret the bits as signed or floating. The integer, floating and days readers answer
 * nullopt for a type that is not theirs, which lets text try the first two in turn before its own
 * date and numeric formatters. Nothing here keeps state between calls.
 */
#include "postgres_binary.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <limits>

namespace salary::model::postgres_binary {
namespace {

// pg_type oids.
constexpr unsigned kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat8 = 701,
                   kBpchar = 1042, kVarchar = 1043, kDate = 1082, kNumeric = 1700;

// Network byte order.
std::uint64_t unsignedAt(std::string_view bytes, std::size_t at, std::size_t size) {
    // Stops at the end of bytes, so a short value is read from the bytes there are and an empty
    // one as 0; 01 02 gives 258.
    std::uint64_t v = 0;
    for (std::size_t i = at; i < at + size && i < bytes.size(); ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

std::int16_t int16At(std::string_view bytes, std::size_t at) {
    // By way of the unsigned type of the same width, so that the top bit becomes the sign: FF FF
    // is -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(unsignedAt(bytes, at, 2)));
}

std::string shortest(double v) {
    if (v != v)
        return "NaN";
    if (v == std::numeric_limits<double>::infinity())
        return "Infinity";
    if (v == -std::numeric_limits<double>::infinity())
        return "-Infinity";
    char buffer[32];
    // With no precision given, to_chars writes the fewest digits that read back as the same
    // double. It adds no terminating null, so its end pointer bounds the string.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, written.ptr);
}

// The server's ISO text: years before 1 as "YYYY-MM-DD BC", the day from a civil
// calendar of any range (days from 1970-01-01 to year, month, day).
std::string dateText(std::int32_t fromY2k) {
    if (fromY2k == std::numeric_limits<std::int32_t>::min())
        return "-infinity";
    if (fromY2k == std::numeric_limits<std::int32_t>::max())
        return "infinity";
    // Widened before adding, as days near the int32 limit would overflow. The sum counts from
    // 0000-03-01, so that a leap day falls last in its year: 2000-01-01 is 0 + 10957 + 719468 =
    // 730425, which is era 4, yoe 399, doy 306, hence mp 10 and 1 January 2000.
    const std::int64_t z = static_cast<std::int64_t>(fromY2k) + 10957 + 719468;
    // Rounds down below zero too, where plain division would round towards zero: z = -1 belongs to
    // era -1, with doe 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld%s", static_cast<long long>(year > 0 ? year : 1 - year),
                  static_cast<long long>(month), static_cast<long long>(day), year > 0 ? "" : " BC");
    return buffer;
}

// Base-10000 digits after a header of their count, the weight of the first, the sign
// and the decimals shown.
std::string numericText(std::string_view bytes) {
    const int count = int16At(bytes, 0), weight = int16At(bytes, 2), dscale = int16At(bytes, 6);
    const auto sign = static_cast<std::uint16_t>(unsignedAt(bytes, 4, 2));
    if (sign == 0xC000)
        return "NaN";
    if (sign == 0xD000)
        return "Infinity";
    if (sign == 0xF000)
        return "-Infinity";
    // Zero groups at the end need not be sent, so an index outside the count reads as 0: 10000 is
    // the one digit 1 with weight 1.
    const auto digit = [&](int i) { return i >= 0 && i < count ? int16At(bytes, 8 + 2 * static_cast<std::size_t>(i)) : 0; };
    std::string text = sign == 0x4000 ? "-" : "";
    char group[8];
    if (weight < 0)
        text += '0';
    for (int i = 0; i <= weight; ++i) {
        std::snprintf(group, sizeof group, i == 0 ? "%d" : "%04d", digit(i));
        text += group;
    }
    if (dscale > 0) {
        std::string decimals;
        // Starts at the group after the point, even when that lies before the first digit sent.
        // 0.05 has weight -1 and digit 500: "0500" cut to two decimals is "05".
        for (int i = weight + 1; static_cast<int>(decimals.size()) < dscale; ++i) {
            std::snprintf(group, sizeof group, "%04d", digit(i));
            decimals += group;
        }
        text += '.' + decimals.substr(0, static_cast<std::size_t>(dscale));
    }
    return text;
}

}  // namespace

bool known(unsigned type) {
    switch (type) {
    case kBool: case kInt8: case kInt2: case kInt4: case kText: case kFloat8: case kBpchar:
    case kVarchar: case kDate: case kNumeric: return true;
    default: return false;
    }
}

bool isText(unsigned type) { return type == kText || type == kVarchar || type == kBpchar; }

std::optional<std::int64_t> integer(unsigned type, std::string_view bytes) {
    switch (type) {
    case kInt2: return int16At(bytes, 0);
    case kInt4: return static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(bytes, 0, 4)));
    case kInt8: return static_cast<std::int64_t>(unsignedAt(bytes, 0, 8));
    default: return std::nullopt;
    }
}

std::optional<double> floating(unsigned type, std::string_view bytes) {
    if (type != kFloat8)
        return std::nullopt;
    return std::bit_cast<double>(unsignedAt(bytes, 0, 8));
}

std::optional<std::int32_t> days(unsigned type, std::string_view bytes) {
    if (type != kDate)
        return std::nullopt;
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(bytes, 0, 4)));
    if (d == std::numeric_limits<std::int32_t>::min() || d == std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return d;
}

std::string text(unsigned type, std::string_view bytes) {
    if (isText(type))
        return std::string(bytes);
    if (type == kBool)
        return !bytes.empty() && bytes[0] ? "t" : "f";
    if (const auto i = integer(type, bytes))
        return std::to_string(*i);
    if (const auto f = floating(type, bytes))
        return shortest(*f);
    // Not by way of days, which has no value for the infinities that dateText spells out.
    if (type == kDate)
        return dateText(static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(bytes, 0, 4))));
    if (type == kNumeric)
        return numericText(bytes);
    return {};
}

}  // namespace salary::model::postgres_binary
