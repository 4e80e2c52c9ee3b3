#pragma once
// Conversions between UTF-8 (the program's own strings) and Windows-1252 (the
// results log, and INI files written by older tools).

#include <string>
#include <string_view>

namespace storage {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes) noexcept;

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined
// (81, 8D, 8F, 90, 9D) become the C1 controls of the same number, so that
// utf8ToCp1252 gives them back unchanged.
std::string cp1252ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes. A character the code page cannot hold, and
// every byte of malformed UTF-8, becomes "?".
std::string utf8ToCp1252(std::string_view text);

// The text itself when it is valid UTF-8, else its bytes read as Windows-1252.
std::string toValidUtf8(std::string_view bytes);

// The first `count` characters of UTF-8 text (all of it when it is shorter); a
// cut never splits a character.
std::string firstCharacters(std::string_view text, std::size_t count);

}  // namespace storage
