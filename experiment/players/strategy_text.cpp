/*
 * Turns strategy text into a Strategy and back. parseStrategy splits on the first colon: text
 * without one goes to parseWindowKind, the rest to the registered kind of that name. Text refused
 * here comes back as an empty optional with a message that quotes the offending input. The kinds
 * come from the registry on every call, so messages and help follow what is registered.
 */
#include "experiment/players/strategy_text.h"

#include <vector>

#include "experiment/core/number_text.h"

namespace experiment {

namespace {

// "net, search": the registered kinds' names.
std::string kindNames() {
    std::string names;
    for (const StrategyKindEntry& kind : strategyKinds())
        names += (names.empty() ? "" : ", ") + std::string(kind.name);
    return names;
}

ParsedStrategy parseWindowKind(std::string_view text) {
    const std::string allowed =
        "'random', six weights Position,GetHome,EnemyPos,Hit,HitDist,"
        "EnemyDist each 0..1000, or KIND:... of a kind " +
        kindNames();
    if (text == "random") return {Strategy{{}, engine::TMoveValues{}, nullptr}, {}};
    std::vector<std::int32_t> weights;
    std::size_t start = 0;
    for (;;) {
        // A text of n commas gives n + 1 parts: "1,2" yields "1", then "2" with comma at npos,
        // which ends the loop.
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::int32_t w = 0;
        if (readNumber(part, w) != NumberRead::Read)
            return {std::nullopt, "'" + std::string(text) + "' is not " + allowed};
        // Checked as each part is read, so "5,2000" is refused for its range before the count of
        // weights is looked at.
        if (w < 0 || w > kMaxWeight)
            return {std::nullopt, "weight " + std::string(part) + " is outside 0..1000"};
        weights.push_back(w);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (weights.size() != 6)
        return {std::nullopt, "'" + std::string(text) + "' has " + std::to_string(weights.size()) +
                                  " weights; allowed: " + allowed};
    // The weights are placed by position, so this order must match the one strategyText writes.
    return {Strategy{{},
                     engine::TMoveValues{false, weights[0], weights[1], weights[2], weights[3],
                                         weights[4], weights[5]},
                     nullptr},
            {}};
}

}  // namespace

ParsedStrategy parseStrategy(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return parseWindowKind(text);
    const std::string_view name = text.substr(0, colon);
    // Only the first colon separates: "search:a:b" hands "a:b" to the kind, which may use colons
    // itself.
    if (const StrategyKindEntry* kind = findStrategyKind(name))
        return kind->parse(text.substr(colon + 1));
    return {std::nullopt, "'" + std::string(text) + "': no strategy kind '" + std::string(name) +
                              "'; known kinds: " + kindNames()};
}

std::string strategyText(const engine::TMoveValues& v) {
    // Random wins over the weights, which are then not written.
    if (v.Random) return "random";
    std::string text;
    for (std::int32_t w : {v.Position, v.GetHome, v.EnemyPos, v.Hit, v.HitDist, v.EnemyDist})
        text += (text.empty() ? "" : ",") + std::to_string(w);
    return text;
}

std::string strategyText(const Strategy& s) {
    // With a kind set, the move values are left out of the text.
    return s.kind ? s.kind->text() : strategyText(s.values);
}

std::string strategyForms() {
    std::string forms =
        "A strategy is one of\n"
        "  random               chance picks the move\n"
        "  P,G,E,H,D,S          six weights 0..1000: Position, GetHome, EnemyPos,\n"
        "                       Hit, HitDist, EnemyDist\n";
    for (const StrategyKindEntry& kind : strategyKinds()) forms += kind.form();
    return forms;
}

}  // namespace experiment
