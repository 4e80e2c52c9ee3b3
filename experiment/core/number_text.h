#pragma once
// The one way numbers are read from text, whatever the text is: an option, a strategy
// spec, a model file's header, a checkpoint. The number is the whole text: no blanks
// around it, no '+', nothing after it; whole numbers in the base given (decimal unless
// told), real numbers in decimal or exponent form ("0.25", "-1e-3", and "inf" and "nan",
// which the caller refuses where they mean nothing). A number too large for its type is
// told apart from no number at all, so that a message can say which.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace experiment {

enum class NumberRead { Read, NotANumber, OutOfRange };

NumberRead readNumber(std::string_view text, std::int64_t& value, int base = 10);
NumberRead readNumber(std::string_view text, std::uint64_t& value, int base = 10);
NumberRead readNumber(std::string_view text, std::int32_t& value, int base = 10);
NumberRead readNumber(std::string_view text, std::uint32_t& value, int base = 10);
NumberRead readNumber(std::string_view text, double& value);
NumberRead readNumber(std::string_view text, float& value);

// The number, or nothing when the text is not one of type T.
template <class T>
requires std::integral<T> || std::floating_point<T> std::optional<T> numberOf(
    std::string_view text) {
    T value{};
    if (readNumber(text, value) != NumberRead::Read) return std::nullopt;
    return value;
}

// Numbers separated by one `separator` each, the whole text ("" is no number at all);
// nothing when a part is not one.
template <class T>
requires std::integral<T> || std::floating_point<T> std::optional<std::vector<T>> numbersOf(
    std::string_view text, char separator) {
    std::vector<T> numbers;
    if (text.empty()) return numbers;
    for (;;) {
        const std::size_t at = text.find(separator);
        const std::optional<T> n = numberOf<T>(text.substr(0, at));
        if (!n) return std::nullopt;
        numbers.push_back(*n);
        if (at == std::string_view::npos) return numbers;
        text.remove_prefix(at + 1);
    }
}

}  // namespace experiment
