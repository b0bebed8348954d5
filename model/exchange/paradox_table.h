#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// What the reader takes out of a Paradox table file, in plain C++ so that it can run
// in a process of its own and under the fuzzer.
namespace salary::exchange::paradox {

struct Field {
    std::string name;       // UTF-8
    std::uint8_t typeCode;  // layout::kAlpha, ...
    int length;             // bytes in the record
    int decimals;           // BCD only
    bool operator==(const Field&) const = default;
};

struct Blank {
    bool operator==(const Blank&) const = default;
};
struct Date {
    std::int32_t day;  // 1 is January 1 of year 1
    bool operator==(const Date&) const = default;
};
// A value the file holds that is no value of its field's type.
struct BadValue {
    std::string reason;
    bool operator==(const BadValue&) const = default;
};

// Text is UTF-8; Number, Money and BCD values are doubles. Fields of other types are
// not decoded and read as Blank.
using Cell = std::variant<Blank, std::string, Date, bool, double, BadValue>;

struct Table {
    int codePage = 0;  // DOS code page of the text; 0 when the file does not say
    std::vector<Field> fields;
    std::vector<std::vector<Cell>> rows;  // one cell per field
    bool operator==(const Table&) const = default;
};

// A file, or a reader's result, that cannot be read as a table: why, in words.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace salary::exchange::paradox
