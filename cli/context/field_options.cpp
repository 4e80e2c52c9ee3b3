#include "cli/context/field_options.h"

#include <cmath>
#include <cstdio>

#include "cli/context/option_values.h"
#include "engine/game_state.h"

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
    if (static_cast<std::int32_t>(opponents.size()) > c.players - 1)
        throw BadInput("--opponent: " + std::to_string(opponents.size()) + " opponents for " +
                       std::to_string(c.players) + " players; allowed at most " +
                       std::to_string(c.players - 1) + " (one per seat besides the strategy " +
                       "under test)");
    c.strategies.push_back({"Spieler 1", engine::TMoveValues{}, nullptr});
    for (std::int32_t p = 2; p <= c.players; ++p) {
        const auto i = static_cast<std::size_t>(p - 2);
        experiment::Strategy s;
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
