#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace salary::exchange {

// Code page 437, the DOS code page of the tables' "ascii" language driver. Bytes
// below 128 are ASCII; the upper half holds accented letters, box drawing and a few
// Greek and mathematical signs.

// The text of the bytes as UTF-8.
std::string cp437ToUtf8(std::string_view bytes);

// The byte that holds the code point, or nullopt when code page 437 has none for it.
// U+0000 has none: a NUL ends a Paradox text field.
std::optional<unsigned char> cp437FromCodePoint(char32_t codePoint);

}  // namespace salary::exchange
