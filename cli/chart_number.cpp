/*
 * Writes a double in fixed notation through std::to_chars; a text longer than the buffer becomes
 * "?".
 */
#include <charconv>

#include "cli/chart.h"

namespace cli {

std::string chartNumber(double value, int decimals) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

}  // namespace cli
