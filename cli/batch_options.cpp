/*
 * Turns the command line into a checked BatchRequest, or into help or an error text with its exit
 * status. CLI11 first sorts the arguments into RawOptions as plain text; buildRequest then lays
 * them over the settings file and the defaults, and checks ranges and output paths. The first bad
 * value throws BadInput, which parseCommandLine turns into a message and status 2. Nothing is
 * printed or played here: the caller does that from the returned ParsedCommand.
 */
#include "cli/batch_options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <thread>

#include "cli/option_values.h"
#include "engine/default_random.h"
#include "engine/game_state.h"
#include "experiment/strategy_text.h"
#include "storage/atomic_file.h"
#include "storage/settings.h"

namespace cli {

namespace {

constexpr std::int64_t kDefaultGames = 1000;
// The upper limit of --games, 2^50, lies so far below the 64-bit limit that rounding up to whole
// blocks cannot overflow.
constexpr std::int64_t kMaxGames = std::int64_t{1} << 50;

// The raw option values, checked after CLI11 has sorted them out.
struct RawOptions {
    // Numbers stay text here: an empty string counts as not given, which lets buildRequest fall
    // back on the settings file or the default and word its own range errors.
    std::string players, games, seed, threads, maxRounds, scoring;
    // Both keep the order of the command line: strategies fill the seats from 1 on, and of two
    // seats entries for the same seat the later one wins.
    std::vector<std::string> strategies, seats;
    std::string settings;
    bool rotate = false, independentDice = false, quiet = false, progress = false;
    std::string json, csv, perGame, log;
};

std::string quoted(const std::string& text) {
    return text.find_first_of(" \t'\"\\$") == std::string::npos ? text : "'" + text + "'";
}

// The exit statuses listed at the end are set in parseCommandLine (2) and batchMain (1, and 128
// plus the signal number), so a change there has to be repeated here.
const char* const kExamples =
    R"(Strategies: 'random', or six weights Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist
(whole numbers 0..1000, as the window's player dialog keeps them).

Examples:
  Two weight sets against two random players, every strategy in every seat in turn:
    tessarix-batch --players 4 --strategy 500,1000,200,800,60,600 \
        --strategy 100,50,0,300,0,200 --games 100000 --rotate --seed 1
  The players set up in the window, a million games, results appended to a log:
    tessarix-batch --settings tessarix.ini --games 1000000 --log tessarix.log
  Win-only scoring, results as JSON:
    tessarix-batch run -n 3 --scoring win --strategy 100,0,0,0,0,0 --json out.json

Exit status: 0 done, 2 bad input (nothing written), 130 stopped by Ctrl-C (the games
completed are reported and written, marked as partial), 1 an output failed.)";

// Each option is bound to a field of o by reference, so o has to outlive the parse of app. Nothing
// is checked here beyond what CLI11 does itself; a new option also needs its handling in
// buildRequest.
void addRunOptions(CLI::App& app, RawOptions& o) {
    app.add_option("-n,--players", o.players,
                   "Number of players, 2..32 (default 2, or the\n"
                   "settings file's)\n  e.g. --players 4")
        ->type_name("N");
    app.add_option("-s,--strategy", o.strategies,
                   "Strategy of the next seat, from seat 1 on; repeat\n"
                   "for further seats; seats not named play at random\n"
                   "(or as the settings file says)\n"
                   "  e.g. --strategy random --strategy 500,1000,200,800,60,600")
        ->type_name("SPEC")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--seat", o.seats,
                   "Strategy of seat P (1..N), over anything else\n  e.g. --seat 3=random")
        ->type_name("P=SPEC")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--scoring", o.scoring,
                   "placement: N-1 points for the first home down to 0\n"
                   "(default, or the settings file's); win: 1 point for\n"
                   "the first home only\n  e.g. --scoring win")
        ->type_name("placement|win");
    app.add_option("-g,--games", o.games,
                   "Games to play, 1 or more (default 1000, or the\n"
                   "settings file's); with --rotate rounded up to whole\n"
                   "blocks of N games\n  e.g. --games 100000")
        ->type_name("G");
    app.add_option("--seed", o.seed,
                   "Seed of the run, 0..2^64-1 (decimal or 0x...);\n"
                   "without it a seed is drawn and printed, so every\n"
                   "run can be replayed\n  e.g. --seed 42")
        ->type_name("S");
    app.add_flag("--rotate", o.rotate,
                 "Seat rotation: blocks of N games on one seed, the\n"
                 "strategies one seat further in each game, so every\n"
                 "strategy plays every seat on the same dice; results\n"
                 "per strategy and per seat, differences paired by block\n"
                 "  e.g. --rotate");
    app.add_flag("--independent-dice", o.independentDice,
                 "With --rotate, every game of a block on its own seed\n"
                 "(shows what the shared dice gain)\n  e.g. --rotate --independent-dice");
    app.add_option("--settings", o.settings,
                   "Players, strategies, names, scoring and number of\n"
                   "games from the window's settings file; the other\n"
                   "options override it\n  e.g. --settings tessarix.ini")
        ->type_name("FILE");
    app.add_option("-j,--threads", o.threads,
                   "Threads to play on, 1..1024 (default: all cores\n"
                   "this process may use, here " +
                       std::to_string(allCores()) +
                       "; in a job of\n"
                       "several processes, each plays on that many)\n  e.g. -j 2")
        ->type_name("T");
    app.add_option("--max-rounds", o.maxRounds,
                   "Cut a game after R rounds (default " +
                       std::to_string(experiment::kDefaultMaxRounds) +
                       "). Games of\n"
                       "16 players take about 130 000 rounds, of 32 hundreds\n"
                       "of millions. Cut games are reported and left out of\n"
                       "the statistics with the other games of their block\n"
                       "  e.g. --max-rounds 1000000")
        ->type_name("R");
    app.add_option("--json", o.json, "Write the results as JSON\n  e.g. --json results.json")
        ->type_name("FILE");
    app.add_option("--csv", o.csv, "Write the summary table as CSV\n  e.g. --csv summary.csv")
        ->type_name("FILE");
    app.add_option("--per-game", o.perGame,
                   "Write one CSV line per game: index, seed, rounds,\n"
                   "cut, each seat's points and strategy\n  e.g. --per-game games.csv")
        ->type_name("FILE");
    app.add_option("--log", o.log,
                   "Append the run to a results log in the window's\n"
                   "format\n  e.g. --log tessarix.log")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", o.quiet, "No progress line on standard error\n  e.g. -q");
    app.add_flag("--progress", o.progress,
                 "The progress line even when standard error is not a\n"
                 "terminal, as in a job started by mpirun, which passes\n"
                 "it on through a pipe\n  e.g. mpirun -np 2 tessarix-batch --progress ...");
}

// Values come in rising precedence: built-in defaults, the settings file, then the options. The
// order of the steps matters, since the number of players must be final before strategies and
// seats are checked against it, and the block size before games are rounded.
BatchRequest buildRequest(const RawOptions& o) {
    BatchRequest r;
    experiment::RunConfig& c = r.config;
    std::int64_t games = kDefaultGames;
    std::int32_t players = 2;
    engine::PerPlayer<engine::TMoveValues> values{};
    engine::PerPlayer<std::string> names;
    // Seats count from 1 in these tables. All slots get a name, so that a run without a settings
    // file has names for any number of players.
    for (int p = 1; p <= engine::kMaxPlayers; ++p) names[p] = engine::defaultPlayerName(p);

    if (!o.settings.empty()) {
        // Only the status of this read is used, to refuse a missing or unreadable file by name;
        // readSettings below is given the path again.
        const storage::FileContent file = storage::readWholeFile(o.settings);
        if (file.status != storage::ReadStatus::Read)
            throw BadInput("--settings: cannot read " + o.settings +
                           (file.status == storage::ReadStatus::Missing ? ": no such file"
                                                                        : ": not a readable file"));
        engine::DefaultRandom colours(0);  // the drawn colours of slots 16..32 play no part
        const storage::Settings s = storage::readSettings(o.settings, colours);
        players = s.PlayerNo;
        // A bad number of players in the file matters only if --players does not replace it: a
        // file with 1 player is accepted together with --players 4.
        if (o.players.empty() && (players < 2 || players > engine::kMaxPlayers))
            throw BadInput("--settings: " + o.settings + " holds " + std::to_string(players) +
                           " players; allowed 2..32 (or give --players)");
        c.placement = s.Placed;
        games = s.GamesNo;
        values = s.MoveValues;
        names = s.PlayerNames;
        r.titleLines = s.TitleLines;
    }
    if (!o.players.empty())
        players = static_cast<std::int32_t>(integerOption("--players", o.players, 2, 32));
    if (!o.games.empty()) games = integerOption("--games", o.games, 1, kMaxGames);
    // A value from --games is at least 1 already, so a smaller one can only come from the file,
    // which the message therefore names.
    if (games < 1)
        throw BadInput("--settings: " + o.settings + " asks for " + std::to_string(games) +
                       " games; allowed 1 or more (or give --games)");
    if (!o.scoring.empty()) c.placement = scoringOption(o.scoring);

    // Without this check, strategies for seats beyond the last player would be dropped without a
    // word.
    if (static_cast<std::int32_t>(o.strategies.size()) > players)
        throw BadInput("--strategy: " + std::to_string(o.strategies.size()) + " strategies for " +
                       std::to_string(players) + " players; allowed at most one per seat");
    // A seat keeps a null kind unless an option names its strategy. take replaces weights and kind
    // together, so that --seat 1=random leaves nothing of a kind that --strategy gave seat 1.
    engine::PerPlayer<std::shared_ptr<const experiment::StrategyKind>> kinds{};
    const auto take = [&](std::size_t p, const experiment::Strategy& s) {
        values[p] = s.values;
        kinds[p] = s.kind;
    };
    for (std::size_t i = 0; i < o.strategies.size(); ++i)
        take(i + 1, strategyOption("--strategy", o.strategies[i]));
    // Runs after the --strategy loop, which is what lets --seat override it.
    for (const std::string& seat : o.seats) {
        // Only the first equals sign separates, as a strategy may hold more of them:
        // 3=search:rounds=0:248,681,553,546,418,571 gives seat 3 and everything from "search" on.
        const std::size_t eq = seat.find('=');
        if (eq == std::string::npos)
            throw BadInput("--seat: '" + seat + "' is not P=SPEC; e.g. --seat 2=random");
        // Checked in two steps: 33 is refused as no seat at all, while 5 in a game of 4 gets the
        // message that names the number of players.
        const std::int64_t p = integerOption("--seat", seat.substr(0, eq), 1, 32);
        if (p > players)
            throw BadInput("--seat: seat " + std::to_string(p) + " is beyond the " +
                           std::to_string(players) + " players; allowed 1.." +
                           std::to_string(players));
        take(static_cast<std::size_t>(p), strategyOption("--seat", seat.substr(eq + 1)));
    }
    c.players = players;
    for (int p = 1; p <= players; ++p) {
        // Weights a random player keeps from the window play no part in its moves.
        if (values[p].Random) values[p] = engine::TMoveValues{};
        // The list counts from 0, so seat p ends up at index p - 1.
        c.strategies.push_back({names[p], values[p], kinds[p]});
    }
    // At this point rotate, blocks, seed and maxRounds still have their initial values, so a check
    // of those would have to come after they are set.
    if (const auto error = experiment::validate(c)) {
        // Only the settings file can bring weights that the options would refuse.
        throw BadInput("--settings: " + o.settings + ": " + *error);
    }

    c.rotate = o.rotate;
    c.commonDice = !o.independentDice;
    // Rounds up to whole blocks. With --rotate and 3 players, 1000 games make (1000 + 2) / 3 = 334
    // blocks, that is 1002 games. players and rotate have to be set before, as the block size
    // depends on them.
    c.blocks = (games + c.blockSize() - 1) / c.blockSize();
    r.gamesAsked = games;
    if (!o.seed.empty()) {
        c.seed = seedOption(o.seed);
    } else {
        // The drawn seed goes where a given one would, so batchMain prints it the same way and the
        // run can be repeated with --seed.
        c.seed = drawnSeed();
        r.seedDrawn = true;
    }
    // Half the 64-bit range as the limit leaves room to add another number of that size without
    // overflow.
    if (!o.maxRounds.empty())
        c.maxRounds = integerOption("--max-rounds", o.maxRounds, 1, INT64_MAX / 2);
    r.threads = threadsOption(o.threads);
    r.quiet = o.quiet;
    r.progress = o.progress;

    // Done before any game is played, so that a mistyped folder shows up at once and not at the
    // end of a long run.
    checkOutput("--json", o.json);
    checkOutput("--csv", o.csv);
    checkOutput("--per-game", o.perGame);
    checkOutput("--log", o.log);
    r.jsonPath = o.json;
    r.csvPath = o.csv;
    r.perGamePath = o.perGame;
    r.logPath = o.log;
    return r;
}

}  // namespace

// Gives the reason why path could not be written, or an empty string if nothing stands against it.
// It opens and creates nothing, and tells only the state at the time of the call.
std::string unwritableReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (path.empty()) return "an empty path";
    // The form with an error code does not throw; a file that does not exist yet simply gives a
    // status that says so.
    const fs::file_status status = fs::status(p, ec);
    if (fs::is_directory(status)) return "a folder of that name is in the way";
    // A bare name such as out.json has no parent path, so the current folder is checked in its
    // place.
    const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(fs::status(parent, ec))) return "no such folder " + parent.string();
    if (fs::exists(status)) {
        // An existing file needs write permission itself; creating a new one needs write and
        // search permission on its folder.
        if (::access(path.c_str(), W_OK) != 0) return "the file is not writable";
    } else if (::access(parent.c_str(), W_OK | X_OK) != 0) {
        return "the folder " + parent.string() + " is not writable";
    }
    return {};
}

ParsedCommand parseCommandLine(int argc, const char* const* argv) {
    CLI::App app{"tessarix-batch " TESSARIX_BATCH_VERSION
                 ": plays Tessarix games on every core and reports each\n"
                 "strategy's points and wins with 95 % confidence intervals.\n"
                 "Options without a subcommand mean 'run'.",
                 "tessarix-batch"};
    app.get_formatter()->column_width(34);
    app.footer(std::string(kExamples) + "\n" + experiment::strategyForms());
    RawOptions raw;
    addRunOptions(app, raw);
    // The options belong to the main app. fallthrough passes those after the word run up to it;
    // without that, run -n 3 would be refused.
    app.add_subcommand("run", "A batch run (the same as giving the options alone)")->fallthrough();
    // Listed for the help; main() hands these to their own commands before this parse.
    app.add_subcommand("tune",
                       "Search the six weights that score most against a field\n"
                       "(tessarix-batch tune --help)");
    app.add_subcommand("match",
                       "A candidate against a baseline until a sequential test\n"
                       "decides (tessarix-batch match --help)");
    app.require_subcommand(0, 1);

    ParsedCommand result;
    try {
        app.parse(argc, argv);
        // Runs only after a successful parse, and may throw BadInput; run is set after it, so a
        // refused request is never marked for playing.
        result.request = buildRequest(raw);
        result.run = true;
        for (int i = 0; i < argc; ++i)
            result.request.commandLine += (i ? " " : "") + quoted(argv[i]);
    } catch (const CLI::CallForHelp&) {
        // CLI11 derives CallForHelp from ParseError, so this handler has to stand first, or --help
        // would end as an error with status 2.
        result.out = app.help();
    } catch (const CLI::ParseError& e) {
        result.exitStatus = 2;
        result.err = std::string("tessarix-batch: ") + e.what() + " (see --help)\n";
    } catch (const BadInput& e) {
        result.exitStatus = 2;
        result.err = std::string("tessarix-batch: ") + e.what() + "\n";
    }
    return result;
}

}  // namespace cli
