/*
 * Builds the JSON text of a command in two steps, jsonDocument joining the common head with the
 * command's fields and jsonText printing the result, while jsonNumber and estimateJson supply
 * values that turn to null when not finite.
 */
#include "cli/reports/report_json.h"

#include <cmath>
#include <stdexcept>

namespace cli {

Json jsonDocument(const JsonHead& head, const Json& fields) {
    Json timing{
        {"seconds", head.seconds}, {"threads", head.threads}, {"processes", head.processes}};
    // Unlike the fields below, a timing entry named "seconds" would replace the value above.
    for (const auto& [key, value] : head.timing.items()) timing[key] = value;
    Json out{{"program", "tessarix-batch"},
             {"version", TESSARIX_BATCH_VERSION},
             {"command", head.command},
             {"command_line", head.commandLine},
             {"partial", head.partial},
             {"config", head.config},
             {"timing", timing}};
    for (const auto& [key, value] : fields.items()) {
        // Without this test a field named "config" would silently overwrite the head's.
        if (out.contains(key)) throw std::logic_error("JSON field " + key + " is in the head");
        out[key] = value;
    }
    return out;
}

std::string jsonText(const Json& document) { return document.dump(2) + "\n"; }

Json jsonNumber(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json estimateJson(const experiment::Interval& interval) {
    return Json{{"estimate", jsonNumber(interval.estimate)},
                {"low", jsonNumber(interval.low)},
                {"high", jsonNumber(interval.high)}};
}

}  // namespace cli
