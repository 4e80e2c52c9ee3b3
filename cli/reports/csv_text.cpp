/*
 * Turns single values into CSV field text and joins finished fields into lines. The joining adds
 * no quotes of its own, so free text has to go through the quoting function before it is handed
 * over.
 */
#include "cli/reports/csv_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli::csv {

std::string text(std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string measured(double value) {
    if (!std::isfinite(value)) return {};
    char out[64];
    std::snprintf(out, sizeof out, "%.6f", value);
    // A value that rounds to zero is 0, whichever side it lay on.
    return std::string_view(out) == "-0.000000" ? "0.000000" : out;
}

std::string halves(std::int64_t halfPoints) {
    const std::int64_t whole = halfPoints / 2;
    if (halfPoints % 2 == 0) return std::to_string(whole);
    // Division truncates toward zero, so -1 leaves a whole part of 0 and its sign has to be put
    // back by hand, giving "-0.5"; -3 keeps its sign in -1 and gives "-1.5".
    return (halfPoints < 0 && whole == 0 ? "-0" : std::to_string(whole)) + ".5";
}

std::string whole(std::int64_t value) { return std::to_string(value); }

std::string yesNo(bool value) { return value ? "true" : "false"; }

std::string row(std::initializer_list<std::string_view> fields) {
    std::string out;
    bool first = true;
    for (const std::string_view f : fields) {
        if (!first) out += ',';
        out += f;
        first = false;
    }
    return out + "\n";
}

}  // namespace cli::csv
