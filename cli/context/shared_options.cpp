/*
 * Declares the common options on a CLI11 app and later turns the words it collected into checked
 * values. Parsing comes between the two: declareSharedOptions binds the raw fields by reference,
 * and buildShared reads them once they are filled. A raw text left empty means the option was not
 * given, so an optional field stays unset and the caller can still tell a missing value from a
 * chosen one. Contradicting flags end in BadInput.
 */
#include "cli/context/shared_options.h"

#include "cli/context/option_values.h"
#include "experiment/core/run_config.h"

namespace cli {

// `o` must outlive the parse, since the app writes into it by reference. Defaults from `d` go into
// the help text here, not into `o`.
void declareSharedOptions(CLI::App& app, SharedOptions& o, const SharedDefaults& d) {
    app.add_option("-n,--players", o.players,
                   "Number of players, 2..32 (default " + std::to_string(d.players) +
                       d.playersNote + ")\n  e.g. --players 4")
        ->type_name("N");
    if (d.scoring)
        app.add_option("--scoring", o.scoring,
                       "placement (default): N-1 points for the first home\n"
                       "down to 0; win: 1 point for the first home only\n  e.g. --scoring win")
            ->type_name("placement|win");
    if (d.rotation) {
        app.add_flag("--rotate", o.rotate,
                     std::string("Seat rotation") + (d.rotate ? " (default)" : "") +
                         ": blocks of N games on one seed,\n"
                         "the strategies one seat further in each game, so\n"
                         "every strategy plays every seat on the same dice");
        app.add_flag("--no-rotate", o.noRotate,
                     std::string("Without seat rotation") + (d.rotate ? "" : " (default)") +
                         ": every game on its own\nseed, each strategy in its starting seat");
        // An empty group hides an option from CLI11's help while the parser still accepts it.
        if (!d.rotationInHelp) {
            app.get_option("--rotate")->group("");
            app.get_option("--no-rotate")->group("");
        }
    }
    app.add_option("--seed", o.seed,
                   "Seed, 0..2^64-1 (decimal or 0x...); drawn and printed\n"
                   "when not given, so every run can be replayed\n  e.g. --seed 42")
        ->type_name("S");
    app.add_option("-j,--threads", o.threads,
                   "Threads of each process, 1..1024 (default: all cores\n"
                   "this process may use, here " +
                       std::to_string(allCores()) +
                       "; each process of a job\n"
                       "its own)\n  e.g. -j 2")
        ->type_name("T");
    app.add_option("--max-rounds", o.maxRounds,
                   "Cut a game after R rounds (default " + std::to_string(d.maxRounds) + "); " +
                       d.cutNote + "\n  e.g. --max-rounds 1000000")
        ->type_name("R");
    app.add_option("--max-failures", o.maxFailures,
                   "Failures of external players (ext:) allowed before the\n"
                   "run stops, partial, with exit status 1 (default " +
                       std::to_string(experiment::kDefaultMaxFailures) +
                       "); a game in\nwhich a player failed is left out with its block\n"
                       "  e.g. --max-failures 0")
        ->type_name("N");
    if (d.json)
        app.add_option("--json", o.json,
                       "Write the result as JSON to a file ('-' is refused:\nno output goes to "
                       "standard output)\n  e.g. --json result.json")
            ->type_name("FILE");
    app.add_flag("-q,--quiet", o.quiet, "Nothing on standard error but errors and warnings");
    app.add_flag("--progress", o.progress,
                 "The progress line even when standard error is not a\n"
                 "terminal, as in a job started by mpirun");
}

std::string seedText(const Shared& shared, std::uint64_t seed) {
    const std::string s = std::to_string(seed);
    // With a drawn seed of 42, 42 gives "seed 42 (drawn; --seed 42 replays it)" while 43 gives
    // just "seed 43", because the hint holds for the run's own seed alone.
    return "seed " + s +
           (shared.seedDrawn && seed == shared.seed ? " (drawn; --seed " + s + " replays it)" : "");
}

// Of `d` only the rotation default is read here; players and the round limit stay unset when not
// given, whatever the help says their default is. The first bad option throws, so later ones are
// not looked at.
Shared buildShared(const SharedOptions& o, const SharedDefaults& d) {
    Shared s;
    if (!o.players.empty())
        s.players = static_cast<std::int32_t>(integerOption("--players", o.players, 2, 32));
    if (!o.scoring.empty()) s.placement = scoringOption(o.scoring);
    if (o.rotate && o.noRotate)
        throw BadInput("--rotate: and --no-rotate contradict each other; allowed: one of them");
    s.rotate = o.rotate ? true : o.noRotate ? false : d.rotate;
    // Half of INT64_MAX as the upper end means that two such limits can be added without overflow.
    if (!o.maxRounds.empty())
        s.maxRounds = integerOption("--max-rounds", o.maxRounds, 1, INT64_MAX / 2);
    if (o.seed.empty()) {
        s.seed = drawnSeed();
        s.seedDrawn = true;
    } else {
        s.seed = seedOption(o.seed);
    }
    // 0 can stand for every core because the help's range for a given value starts at 1.
    s.threads = o.threads.empty() ? 0 : threadsOption(o.threads);
    if (!o.maxFailures.empty())
        s.maxFailures = integerOption("--max-failures", o.maxFailures, 0, INT64_MAX / 2);
    if (o.quiet && o.progress)
        throw BadInput("--progress: and --quiet contradict each other; allowed: one of them");
    s.quiet = o.quiet;
    s.progress = o.progress;
    s.jsonPath = o.json;
    return s;
}

}  // namespace cli
