/*
 * Works one code point at a time: decodeOne reads a strict UTF-8 sequence, appendUtf8 writes one,
 * and kHighControls links the bytes 80..9F with their code points in both directions. Malformed
 * input is stepped over byte by byte, so every loop moves forward and ends.
 */
#include "storage/text_codec.h"

#include <array>
#include <cstdint>

namespace storage {

namespace {

// Code points of the bytes 80..9F; an undefined byte maps to the C1 control of
// its own number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Lies above U+10FFFF, so it cannot be mistaken for a decoded character.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes the character at text[i] and moves i past it; a malformed sequence
// gives kMalformed and moves i by one byte.
char32_t decodeOne(std::string_view text, std::size_t& i) noexcept {
    // Callers ensure that i is inside the text.
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms and F5..FF only values beyond Unicode, so they
    // fall through to malformed, as do stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kMalformed;
    }
    // The text ends inside the sequence; checked first so that the loop below stays within bounds.
    if (i + length > text.size()) {
        ++i;
        return kMalformed;
    }
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Moves by one byte and not by length, so that a good character after a broken one is
            // kept: C3 41 gives one malformed byte, then "A".
            ++i;
            return kMalformed;
        }
        // Each byte adds six bits: E2 82 AC goes from 2 to 82 to 20AC, the euro sign.
        cp = cp << 6 | (b & 0x3F);
    }
    // Refuses what the lead byte alone lets pass: E0 80 80 is overlong, ED A0 80 gives the
    // surrogate D800, and F4 90 80 80 gives 110000.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kMalformed;
    }
    i += length;
    return cp;
}

// Does not check cp; its callers pass table entries or single bytes. E4 becomes C3 A4.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The Windows-1252 byte of a code point, or "?" when the code page lacks it.
char toCp1252(char32_t cp) noexcept {
    // Code points 80..9F are left to the table: 81 is found there as itself, while 80 is not and
    // becomes "?".
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t k = 0; k < kHighControls.size(); ++k)
        if (kHighControls[k] == cp) return static_cast<char>(0x80 + k);
    return '?';
}

}  // namespace

bool isValidUtf8(std::string_view bytes) noexcept {
    for (std::size_t i = 0; i < bytes.size();)
        if (decodeOne(bytes, i) == kMalformed) return false;
    return true;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            appendUtf8(out, kHighControls[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = decodeOne(text, i);
        out += cp == kMalformed ? '?' : toCp1252(cp);
    }
    return out;
}

std::string toValidUtf8(std::string_view bytes) {
    // Decided for the text as a whole: one malformed byte makes all of it count as Windows-1252,
    // including sequences that would be valid UTF-8 by themselves.
    return isValidUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
}

std::string firstCharacters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // Stops at the start of character count + 1. For "äbc" and a count of 2 that is the "c" at
        // index 3, so the three bytes of "äb" are returned.
        if (startsCharacter && characters++ == count) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

}  // namespace storage
