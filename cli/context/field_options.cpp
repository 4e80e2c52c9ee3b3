/*
 * Turns the shared options and the named opponents into a run's configuration, and words the
 * warnings and figures that concern the field. buildField() makes the list of strategies by seat;
 * warnAboutModels() takes such a list and looks through wrapped players for the models inside.
 */
#include "cli/context/field_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/context/context.h"
#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "engine/game_state.h"
#include "experiment/players/chance_player.h"
#include "experiment/players/net_strategy.h"
#include "experiment/players/search_player.h"

namespace cli {

void declareOpponents(CLI::App& app, std::vector<std::string>& opponents) {
    app.add_option("--opponent", opponents,
                   "Strategy of the next opponent, seats 2..N in order;\n"
                   "repeat for more; opponents not named play at random\n"
                   "  e.g. --opponent random --opponent 100,0,0,0,0,0")
        ->type_name("SPEC")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

experiment::RunConfig buildField(const Shared& shared, const std::vector<std::string>& opponents) {
    experiment::RunConfig c;
    c.players = shared.players.value_or(4);
    // One seat belongs to the strategy under test, so 4 players leave room for 3 opponents.
    if (static_cast<std::int32_t>(opponents.size()) > c.players - 1)
        throw BadInput("--opponent: " + std::to_string(opponents.size()) + " opponents for " +
                       std::to_string(c.players) + " players; allowed at most " +
                       std::to_string(c.players - 1) + " (one per seat besides the strategy " +
                       "under test)");
    // Seat 1 goes in first with default move values and no kind, so seat p is found at
    // strategies[p - 1].
    c.strategies.push_back({"Spieler 1", engine::TMoveValues{}, nullptr});
    for (std::int32_t p = 2; p <= c.players; ++p) {
        const auto i = static_cast<std::size_t>(p - 2);
        experiment::Strategy s;
        // With 4 players and 2 opponents, seats 2 and 3 take opponents[0] and [1], while seat 4
        // keeps the default strategy. The name is set afterwards because this assignment replaces
        // the whole strategy.
        if (i < opponents.size()) s = strategyOption("--opponent", opponents[i]);
        s.name = engine::defaultPlayerName(p);
        c.strategies.push_back(std::move(s));
    }
    if (shared.placement) c.placement = *shared.placement;
    c.rotate = shared.rotate;
    if (shared.maxRounds) c.maxRounds = *shared.maxRounds;
    c.seed = shared.seed;
    return c;
}

namespace {

// Peels search and chance players until a net appears, however they are nested. A strategy without
// a kind gives null, since dynamic_cast of a null pointer is null.
const experiment::NetKind* modelOf(const experiment::Strategy& s) {
    if (const auto* net = dynamic_cast<const experiment::NetKind*>(s.kind.get())) return net;
    if (const auto* search = dynamic_cast<const experiment::SearchKind*>(s.kind.get()))
        return modelOf(search->base());
    if (const auto* chance = dynamic_cast<const experiment::ChanceKind*>(s.kind.get()))
        return modelOf(chance->base());
    return nullptr;
}

}  // namespace

void warnAboutModels(Context& context, const std::vector<experiment::Strategy>& strategies,
                     std::int32_t players) {
    std::vector<std::string> told;
    for (const experiment::Strategy& s : strategies) {
        const experiment::NetKind* net = modelOf(s);
        if (net == nullptr || std::find(told.begin(), told.end(), net->text()) != told.end())
            continue;
        // Noted before the counts are checked, so a model in several seats is looked at and warned
        // about once.
        told.push_back(net->text());
        const std::vector<std::int32_t>& counts = net->model().info.playerCounts;
        // A model that lists no player counts gives nothing to compare and draws no warning.
        if (counts.empty() || std::find(counts.begin(), counts.end(), players) != counts.end())
            continue;
        // The counts 2, 3 and 4 become "2, 3 and 4": the last value gets "and", the others a
        // comma.
        std::string trained;
        for (const std::int32_t n : counts)
            trained += (trained.empty()      ? ""
                        : n == counts.back() ? " and "
                                             : ", ") +
                       std::to_string(n);
        context.warn(net->text() + " was trained for " + trained + " players, not for " +
                     std::to_string(players) + "; it plays at this table all the same");
    }
}

// For 1 block the sentence starts "the one block so far had", for 12 "every one of the 12 blocks
// so far had".
std::string allCutWarning(std::int64_t blocks, std::int64_t maxRounds, std::int32_t players) {
    return std::string(blocks == 1 ? "the one block so far had" : "every one of the ") +
           (blocks == 1 ? "" : std::to_string(blocks) + " blocks so far had") +
           " a game cut at the round limit of " + counted(maxRounds, "round", "rounds") + " (" +
           std::to_string(players) +
           " players): no figure can be given unless games end; stop with Ctrl-C, or try "
           "fewer players or another --max-rounds";
}

// With sign set, 0.125 between -0.01 and 0.26 reads "+0.1250  [-0.0100, +0.2600]". Each number is
// tested for NaN by itself, so an estimate can stand beside bounds of n/a.
std::string intervalText(const experiment::Interval& i, bool sign) {
    const auto number = [sign](double v) {
        if (std::isnan(v)) return std::string("n/a");
        char text[48];
        std::snprintf(text, sizeof text, sign ? "%+.4f" : "%.4f", v);
        return std::string(text);
    };
    return number(i.estimate) + "  [" + number(i.low) + ", " + number(i.high) + "]";
}

}  // namespace cli
