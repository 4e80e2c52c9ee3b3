/*
 * Declares the options that describe a field of players and turns their texts into a run
 * configuration. The parser only stores strings; buildField checks the ranges afterwards, so an
 * error can name its option and what is allowed. parseSubcommand joins the two steps, running the
 * caller's build function inside the same error handling as the parse. intervalText formats
 * results for printing.
 */
#include "cli/field_options.h"

#include <cstdio>

#include "cli/option_values.h"
#include "engine/game_state.h"

namespace cli {

// The options are bound to the fields of o, which must therefore outlive the parse. An option not
// given leaves its string empty, and buildField reads that as "use the default".
void addFieldOptions(CLI::App& app, FieldOptions& o, const std::string& role) {
    app.add_option("-n,--players", o.players,
                   "Number of players, 2..32 (default 4)\n  e.g. --players 6")
        ->type_name("N");
    app.add_option("--opponent", o.opponents,
                   "Strategy of the next opponent, seats 2..N in order;\n"
                   "repeat for more; opponents not named play at random\n"
                   "  e.g. --opponent random --opponent 100,0,0,0,0,0")
        ->type_name("SPEC")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--scoring", o.scoring,
                   "placement (default): N-1 points for the first home\n"
                   "down to 0; win: 1 point for the first home only\n  e.g. --scoring win")
        ->type_name("placement|win");
    app.add_flag("--no-rotate", o.noRotate,
                 "Without seat rotation: the " + role +
                     " strategy always in seat 1\n"
                     "(default: blocks of N games on one seed, every\n"
                     "strategy in every seat)");
    app.add_option("--seed", o.seed,
                   "Seed, 0..2^64-1 (decimal or 0x...); drawn and\n"
                   "printed when not given\n  e.g. --seed 1")
        ->type_name("S");
    app.add_option("-j,--threads", o.threads,
                   "Threads to play on, 1..1024 (default: all cores,\nhere " +
                       std::to_string(allCores()) + ")")
        ->type_name("T");
    app.add_option("--max-rounds", o.maxRounds,
                   "Cut a game after R rounds (default " +
                       std::to_string(experiment::kDefaultMaxRounds) +
                       "); blocks\nwith a cut game are left out")
        ->type_name("R");
    app.add_flag("-q,--quiet", o.quiet, "No progress on standard error");
}

// The strategies are stored in seat order, seat 1 at index 0, and the vector ends with exactly
// c.players entries.
Field buildField(const FieldOptions& o) {
    Field f;
    experiment::RunConfig& c = f.config;
    c.players = o.players.empty()
                    ? 4
                    : static_cast<std::int32_t>(integerOption("--players", o.players, 2, 32));
    // One seat belongs to the strategy under test, so 4 players leave room for at most 3
    // opponents. Without this check the surplus ones would be dropped silently by the loop below.
    if (static_cast<std::int32_t>(o.opponents.size()) > c.players - 1)
        throw BadInput("--opponent: " + std::to_string(o.opponents.size()) + " opponents for " +
                       std::to_string(c.players) + " players; allowed at most " +
                       std::to_string(c.players - 1) + " (one per seat besides the strategy " +
                       "under test)");
    // A placeholder for the strategy under test, so that the opponents start at index 1.
    c.strategies.push_back({"Spieler 1", engine::TMoveValues{}, nullptr});
    for (std::int32_t p = 2; p <= c.players; ++p) {
        const auto i = static_cast<std::size_t>(p - 2);
        experiment::Strategy s;
        // Seat 2 takes the first opponent given, index 0. With 4 players and one --opponent, seats
        // 3 and 4 keep a default Strategy.
        if (i < o.opponents.size()) s = strategyOption("--opponent", o.opponents[i]);
        // Set after strategyOption, whose result replaces the whole object; the name thus comes
        // from the seat.
        s.name = engine::defaultPlayerName(p);
        c.strategies.push_back(std::move(s));
    }
    if (!o.scoring.empty()) c.placement = scoringOption(o.scoring);
    c.rotate = !o.noRotate;
    if (!o.maxRounds.empty())
        c.maxRounds = integerOption("--max-rounds", o.maxRounds, 1, INT64_MAX / 2);
    if (o.seed.empty()) {
        c.seed = drawnSeed();
        // Remembered so that the caller can mark the printed seed as drawn; with it the run can be
        // repeated.
        f.seedDrawn = true;
    } else {
        c.seed = seedOption(o.seed);
    }
    f.threads = threadsOption(o.threads);
    return f;
}

// An empty result means the caller may go on; a value is the exit status to return, 0 after help
// and 2 after bad input. Test for presence, not for the number, as 0 is a value too.
std::optional<int> parseSubcommand(CLI::App& app, int argc, const char* const* argv,
                                   const std::function<void()>& build) {
    try {
        app.parse(argc, argv);
        build();
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so it has to be caught first.
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s (see --help)\n", app.get_name().c_str(), e.what());
    } catch (const BadInput& e) {
        std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), e.what());
    }
    return 2;
}

std::string intervalText(const experiment::Interval& i, bool sign) {
    char text[96];
    // With sign set, 0.0123 between -0.002 and 0.0266 reads "+0.0123  [-0.0020, +0.0266]", so the
    // direction of a difference is plain.
    std::snprintf(text, sizeof text, sign ? "%+.4f  [%+.4f, %+.4f]" : "%.4f  [%.4f, %.4f]",
                  i.estimate, i.low, i.high);
    return text;
}

}  // namespace cli
