/*
 * Reads a whole text as one number for each supported type. The overloads all pass to a single
 * template, which leaves the caller's value untouched unless the read succeeds.
 */
#include "experiment/core/number_text.h"

#include <charconv>

namespace experiment {

namespace {

template <class T, class... Base>
NumberRead read(std::string_view text, T& value, Base... base) {
    if (text.empty()) return NumberRead::NotANumber;
    T parsed{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base...);
    // This test comes first because from_chars moves past all the digits even on overflow: for 32
    // bits, "99999999999" is out of range but "99999999999x" is not a number.
    if (ec == std::errc::invalid_argument || end != text.data() + text.size())
        return NumberRead::NotANumber;
    if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
    value = parsed;
    return NumberRead::Read;
}

}  // namespace

NumberRead readNumber(std::string_view text, std::int64_t& value, int base) {
    return read(text, value, base);
}
NumberRead readNumber(std::string_view text, std::uint64_t& value, int base) {
    return read(text, value, base);
}
NumberRead readNumber(std::string_view text, std::int32_t& value, int base) {
    return read(text, value, base);
}
NumberRead readNumber(std::string_view text, std::uint32_t& value, int base) {
    return read(text, value, base);
}
NumberRead readNumber(std::string_view text, double& value) { return read(text, value); }
NumberRead readNumber(std::string_view text, float& value) { return read(text, value); }

}  // namespace experiment
