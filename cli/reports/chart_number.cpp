#include <charconv>
#include <cmath>

#include "cli/reports/chart.h"

namespace cli {

std::string chartNumber(double value, int decimals) {
    // A tick computed as a sum of steps lands a hair below zero, which would read "-0.0".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

}  // namespace cli
