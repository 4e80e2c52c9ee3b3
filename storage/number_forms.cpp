/*
 * Converts between text and numbers, leaving rounding to std::from_chars and std::to_chars, which
 * know no locale. Integers are built digit by digit, with the range checked before each step so
 * that the accumulator cannot wrap. Reals are first checked against the accepted grammar and only
 * then converted; the formatters take the characters of to_chars and rearrange them. Nothing is
 * kept between calls, so their order does not matter.
 */
#include "storage/number_forms.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace storage {

namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

int hexValue(char c) noexcept {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int64_t> parseHex(std::string_view digits, int bits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    // 64 bits are a case of their own because shifting a 64-bit value by 64 is undefined. At 32
    // bits the limit is 0xFFFFFFFF.
    const std::uint64_t limit = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    for (const char c : digits) {
        const int v = hexValue(c);
        // Tested before the shift, so no bits are lost. At 32 bits the bound is 0x0FFFFFFF:
        // "FFFFFFFF" passes, a ninth F is refused, and leading zeros cost nothing.
        if (v < 0 || value > limit >> 4) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(v);
    }
    if (value > limit) return std::nullopt;
    // Sign-extend the bit pattern from its width.
    if (bits < 64 && (value >> (bits - 1) & 1) != 0) value |= ~limit;
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> parseDecimal(std::string_view text, int bits) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The negative range reaches one further: at 32 bits 2147483647 without a minus, 2147483648
    // with one.
    const std::uint64_t maxMagnitude =
        (std::uint64_t{1} << (bits - 1)) - (negative ? 0 : 1);  // 2^(b-1) below zero
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Asks whether value * 10 + d would pass the maximum without computing it. For 2147483648
        // at 32 bits the last step compares 214748364 with (2147483647 - 8) / 10 = 214748363 and
        // refuses; after a minus the bound is 214748364 and the number passes.
        if (value > (maxMagnitude - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    if (!negative) return static_cast<std::int64_t>(value);
    // -2^63 has no positive twin: negate in unsigned arithmetic.
    return static_cast<std::int64_t>(~value + 1);
}

// Where the first significant digit of a well-formed mantissa stands, as the
// power of ten it multiplies, with the exponent added (saturated). Used only to
// tell an overflow from an underflow.
long long decimalMagnitude(std::string_view mantissa, std::string_view exponent) {
    // "123.4" gives 2 and "0.005" gives -3, before the exponent is added.
    long long magnitude = 0;
    const auto point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const auto firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) {
        magnitude = static_cast<long long>(whole.size() - firstWhole) - 1;
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(point + 1);
        magnitude = -static_cast<long long>(fraction.find_first_not_of('0')) - 1;
    }
    long long e = 0;
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.remove_prefix(1);
    }
    for (const char c : exponent) {
        e = e * 10 + (c - '0');
        // Stopping here keeps e from overflowing on an endless row of digits; a value this large
        // already decides the sign of the sum.
        if (e > 1'000'000) break;
    }
    return magnitude + (negative ? -e : e);
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text, int bits) {
    // The prefix must come first: "-$10" goes to the decimal parser and fails at the "$".
    if (text.starts_with('$')) return parseHex(text.substr(1), bits);
    if (text.starts_with("0x") || text.starts_with("0X")) return parseHex(text.substr(2), bits);
    return parseDecimal(text, bits);
}

ParsedReal parseReal(std::string_view text) {
    // The status starts as Malformed, so each early return below reports that without setting it.
    ParsedReal result;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        // The sign is taken off here because from_chars refuses a leading "+". A second sign, as
        // in "+-5", then finds no digit and is malformed.
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Check the grammar ourselves: from_chars also takes "inf", "nan" and hex.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // Counting both sides of the point together lets "5." and ".5" through but not "." alone.
    if (digits == 0) return result;
    const std::string_view mantissa = text.substr(0, i);
    std::string_view exponent;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        const std::size_t start = ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t firstDigit = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        // "1E" and "1E+" end here; from_chars would read the 1 and leave the rest.
        if (i == firstDigit) return result;
        exponent = text.substr(start, i - start);
    }
    if (i != text.size()) return result;

    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small with the same code and leaves value alone.
        // "1E400" has magnitude 400 and is an overflow; "1E-400" has -400 and reads as 0.
        if (decimalMagnitude(mantissa, exponent) > 0) {
            result.status = RealStatus::Overflow;
            return result;
        }
        value = 0.0;
    } else if (ec != std::errc{} || end != text.data() + text.size()) {
        return result;
    }
    result.status = RealStatus::Ok;
    result.value = negative ? -value : value;
    return result;
}

std::string formatScientific(double value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                         std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const auto e = text.find('e');
    if (ec != std::errc{} || e == std::string_view::npos) return std::string(text);  // inf, nan
    int exponent = 0;
    // Skips the "e" and the sign, since from_chars takes no "+". For 36526.5 the text is
    // "3.65265000000000e+04", so the exponent becomes 4 and is padded to "0004" below.
    std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
    std::string out;
    // A negative zero is not below zero and gets the blank.
    out += value < 0 ? '-' : ' ';
    out += text.substr(0, e);
    out += 'E';
    out += text[e + 1];  // to_chars always writes the exponent's sign
    std::array<char, 8> digits{};
    const auto [dEnd, dEc] = std::to_chars(digits.data(), digits.data() + digits.size(), exponent);
    const std::string_view exponentDigits(digits.data(),
                                          static_cast<std::size_t>(dEnd - digits.data()));
    if (exponentDigits.size() < 4) out.append(4 - exponentDigits.size(), '0');
    out += exponentDigits;
    return out;
}

std::string formatFixed(long double value, int decimals, char separator) {
    // The largest long double has 4933 integer digits.
    std::array<char, 5000> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, decimals);
    // When the number does not fit the buffer, the result is an empty string, not a cut-off
    // number.
    std::string out(buffer.data(), ec == std::errc{} ? end : buffer.data());
    // A value that rounds to zero is not negative.
    if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    // Comes last because the zero test above looks for "."; with 0 decimals there is no point to
    // replace.
    if (const auto point = out.find('.'); point != std::string::npos) out[point] = separator;
    return out;
}

}  // namespace storage
