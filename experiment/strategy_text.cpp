/*
 * Converts strategy text to move values and back; the parser returns either values or an error
 * message, and the writer must list the weights in the order the parser takes them.
 */
#include "experiment/strategy_text.h"

#include <charconv>
#include <vector>

#include "experiment/run_config.h"

namespace experiment {

ParsedStrategy parseStrategy(std::string_view text) {
    if (text == "random") return {engine::TMoveValues{}, {}};
    const std::string allowed =
        "'random' or six weights Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist, each 0..1000";
    std::vector<std::int32_t> weights;
    std::size_t start = 0;
    // A trailing comma leaves one more, empty part, so "1,2,3,4,5,6," is refused rather than read
    // as six weights.
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::int32_t w = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), w);
        // Parsing stops at the first unusable character, so the end check refuses "12x"; spaces, a
        // plus sign and 32-bit overflow fail here too, while "-5" parses and meets the range
        // check.
        if (part.empty() || ec != std::errc{} || end != part.data() + part.size())
            return {std::nullopt, "'" + std::string(text) + "' is not " + allowed};
        if (w < 0 || w > kMaxWeight)
            return {std::nullopt, "weight " + std::string(part) + " is outside 0..1000"};
        weights.push_back(w);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (weights.size() != 6)
        return {std::nullopt, "'" + std::string(text) + "' has " + std::to_string(weights.size()) +
                                  " weights; " + allowed};
    return {engine::TMoveValues{false, weights[0], weights[1], weights[2], weights[3], weights[4],
                                weights[5]},
            {}};
}

std::string strategyText(const engine::TMoveValues& v) {
    if (v.Random) return "random";
    std::string text;
    // The text is empty only before the first weight, so no comma leads.
    for (std::int32_t w : {v.Position, v.GetHome, v.EnemyPos, v.Hit, v.HitDist, v.EnemyDist})
        text += (text.empty() ? "" : ",") + std::to_string(w);
    return text;
}

}  // namespace experiment
