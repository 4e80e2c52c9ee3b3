/*
 * Turns a training run into text that one process hands to the others, and back into a run. The
 * order is a fixed first line, name=value settings, a marker line and then a whole training
 * checkpoint. Reading it checks the settings first, because the checkpoint is parsed against the
 * configuration they give. Each receiving process then enters the same train() loop with its team,
 * which shares out the games and merges the gradients.
 */
#include "experiment/training/team_training.h"

#include <bit>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "experiment/core/number_text.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace experiment {

namespace {

constexpr std::string_view kHead = "train order 1";
constexpr std::string_view kStateLine = "state:";

// The float's bit pattern as eight hex digits, so no decimal rounding can change it: 0.5 becomes
// 3f000000. The checkpoint key compares these settings exactly.
std::string bitsOf(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(value));
    return text;
}

std::runtime_error unreadable(const std::string& why) {
    return std::runtime_error("the training order from rank 0 cannot be read: " + why);
}

}  // namespace

std::string trainOrder(const TrainConfig& c, const TrainState& state, std::int32_t threads) {
    std::string out = std::string(kHead) + "\n";
    const auto line = [&](std::string_view name, const std::string& value) {
        out += std::string(name) + "=" + value + "\n";
    };
    line("players", std::to_string(c.players));
    line("hidden", std::to_string(c.hidden));
    line("games", std::to_string(c.games));
    line("batch", std::to_string(c.batchGames));
    line("rate", bitsOf(c.learningRate));
    line("lambda", bitsOf(c.lambda));
    line("seed", std::to_string(c.seed));
    line("max-rounds", std::to_string(c.maxRounds));
    line("curve-every", std::to_string(c.curveEvery));
    line("curve-blocks", std::to_string(c.curveBlocks));
    line("threads", std::to_string(threads));
    line("curve-field", strategyText(c.curveField));
    // One line for each opponent, in list order, because seatingOf() picks the field of a game by
    // its index.
    for (const Strategy& s : c.opponents) line("opponent", strategyText(s));
    // The checkpoint comes last, since the reader takes everything behind the marker as its text.
    return out + std::string(kStateLine) + "\n" + trainCheckpointText(c, state);
}

TrainOrder parseTrainOrder(std::string_view order) {
    // The first marker line ends the settings. `split` is the newline before it, which also ends
    // the last setting.
    const std::size_t split = order.find("\n" + std::string(kStateLine) + "\n");
    if (!order.starts_with(std::string(kHead) + "\n") || split == std::string_view::npos)
        throw unreadable("no training order");
    TrainOrder o;
    TrainConfig& c = o.config;
    const auto strategy = [](std::string_view text) {
        ParsedStrategy parsed = parseStrategy(text);
        if (!parsed.strategy) throw unreadable("'" + std::string(text) + "': " + parsed.error);
        parsed.strategy->name = std::string(text);
        return std::move(*parsed.strategy);
    };
    const auto bits = [](std::string_view text) {
        std::uint32_t word = 0;
        // Exactly eight digits, as bitsOf() writes them; a shorter word could still read as a
        // number, but a different one.
        if (text.size() != 8 || readNumber(text, word, 16) != NumberRead::Read)
            throw unreadable("a number that is none");
        return std::bit_cast<float>(word);
    };
    // Each setting once, the opponents any number of times.
    const auto number = [](auto& into) {
        return [&into](std::string_view text) {
            const auto n = numberOf<std::remove_reference_t<decltype(into)>>(text);
            if (!n) throw unreadable("'" + std::string(text) + "' is no number");
            into = *n;
        };
    };
    // The entries write through references into `o`, so it has to outlive the map and stay where
    // it is.
    const std::map<std::string_view, std::function<void(std::string_view)>> settings = {
        {"players", number(c.players)},
        {"hidden", number(c.hidden)},
        {"games", number(c.games)},
        {"batch", number(c.batchGames)},
        {"seed", number(c.seed)},
        {"max-rounds", number(c.maxRounds)},
        {"curve-every", number(c.curveEvery)},
        {"curve-blocks", number(c.curveBlocks)},
        {"threads", number(o.threads)},
        {"rate", [&](std::string_view text) { c.learningRate = bits(text); }},
        {"lambda", [&](std::string_view text) { c.lambda = bits(text); }},
        {"curve-field", [&](std::string_view text) { c.curveField = strategy(text); }}};
    std::set<std::string_view> seen;
    for (std::size_t at = kHead.size() + 1; at < split + 1;) {
        const std::size_t end = order.find('\n', at);
        const std::string_view line = order.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find('=');
        // Without an equals sign npos + 1 wraps to 0, so both parts are the whole line; the check
        // below then refuses it.
        const std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
        if (equals != std::string_view::npos && name == "opponent") {
            c.opponents.push_back(strategy(value));
            continue;
        }
        const auto setting = settings.find(name);
        if (equals == std::string_view::npos || setting == settings.end())
            throw unreadable("no such setting: " + std::string(line));
        if (!seen.insert(name).second) throw unreadable(std::string(name) + " twice");
        setting->second(value);
    }
    // Opponents never enter `seen`, so equal sizes mean each setting in the map came exactly once;
    // a run with no opponents passes.
    if (seen.size() != settings.size()) throw unreadable("settings are missing");
    // Must precede the checkpoint: its parser sizes a network from `hidden` and divides by the
    // batch size.
    if (const auto error = validate(c)) throw unreadable(*error);
    if (o.threads < 0) throw unreadable("threads below 0");
    ParsedTrainCheckpoint parsed =
        parseTrainCheckpoint(order.substr(split + kStateLine.size() + 2), c);
    if (!parsed.state) throw unreadable("its state: " + parsed.error);
    o.state = std::move(*parsed.state);
    return o;
}

void trainInTeam(std::string_view order, ProcessTeam& team, const std::atomic<bool>* stop) {
    TrainOrder o = parseTrainOrder(order);
    TrainHooks hooks;
    // Zero is resolved here, on the receiving process, so machines may differ; train() exchanges
    // the resulting counts to size the shares.
    hooks.threads = o.threads > 0 ? o.threads : availableCores();
    hooks.cancel = stop;
    hooks.team = &team;
    // The result is dropped and no hooks report batches or curve points, so nothing leaves this
    // process except through the team.
    train(o.config, std::move(o.state), hooks);
}

}  // namespace experiment
