#pragma once
// The written forms of numbers in the files: integers as the INI values hold
// them, and the real-number forms of the saved game and the results log. None of
// them follows the system's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

// An integer of the given width (32 or 64 bits): a decimal number with an
// optional sign that fits the signed range, or a hexadecimal number after "$",
// "0x" or "0X" of at most that many bits, taken as the bit pattern ($FFFFFFFF is
// -1 at 32 bits). Anything else, blanks included, is no number.
std::optional<std::int64_t> parseInteger(std::string_view text, int bits);

enum class RealStatus { Ok, Malformed, Overflow };

struct ParsedReal {
    RealStatus status = RealStatus::Malformed;
    double value = 0.0;  // set when Ok; a number too small for a double reads as 0
};

// A real number: leading blanks, an optional sign, digits with an optional "."
// and decimals (at least one digit in all), and an optional exponent: "E" or
// "e", an optional sign and digits. Nothing may follow.
ParsedReal parseReal(std::string_view text);

// The 23-character scientific form: a blank (or "-" when negative), one digit,
// ".", 14 digits, "E", the exponent's sign and 4 exponent digits; rounded to 15
// significant digits. 36526.5 gives " 3.65265000000000E+0004".
std::string formatScientific(double value);

// "-" when the rounded value is below zero, the integer part without leading
// zeros, the separator and exactly `decimals` decimals, rounded to nearest.
std::string formatFixed(long double value, int decimals, char separator = '.');

}  // namespace storage
