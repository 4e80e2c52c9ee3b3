/*
 * Runs a rating tournament from the command line. The options are first gathered as text, then
 * turned into one checked request, which may already hold the state of an earlier run. The main
 * function prints the schedule, hands that state to the play loop and, through callbacks, shows
 * progress, saves checkpoints and prints interim standings. After the last visit or a stop it
 * saves once more, prints the full standings, writes the requested outputs and derives the exit
 * status from what happened.
 */
#include "cli/tournament_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <set>

#include "cli/field_options.h"
#include "cli/option_values.h"
#include "cli/stop_signals.h"
#include "cli/tournament_plot.h"
#include "cli/tournament_report.h"
#include "experiment/ratings.h"
#include "experiment/strategy_text.h"
#include "experiment/tournament_checkpoint.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

constexpr const char* kName = "tessarix-batch tournament";
constexpr std::int64_t kDefaultGames = 200'000;
// Limits --games as asked and also the total after rounding up to whole rounds.
constexpr std::int64_t kMaxGames = std::int64_t{1} << 40;
// The error text for --entry in buildRequest spells this limit out as 1..32, so change both
// together.
constexpr std::size_t kMaxNameLength = 32;
// A checkpoint costs a few bytes a game to write: often enough to lose little, seldom
// enough not to slow the play.
constexpr std::chrono::seconds kCheckpointEvery{30};

// Values stay text until buildRequest reads them, so an empty string stands for an option not
// given and the defaults are chosen in one place, there.
struct RawTournament {
    std::vector<std::string> entries;
    std::string players, games, seed, threads, maxRounds, scoring, anchor, gauntlet, tableBlocks,
        interim, json, csv, plot, checkpoint, resume;
    bool quiet = false, progress = false;
};

// Shown as the footer of the help. The exit statuses listed here have to agree with the returns of
// tournamentMain.
const char* const kExamples = R"(
Every table plays blocks of N games on shared dice, the entries one seat further in each
game. The ratings come from the placements by the Plackett-Luce model on the Elo scale
(400 points: ten times the odds of placing first of a pair), the anchor at 0; intervals
are 95 % over blocks, LoS is the likelihood that one entry is stronger than another. A
tie (players home in the same round) leaves their order open and says nothing else.

Examples:
  Four strategies at tables of 4, 100 000 games:
    tessarix-batch tournament --entry random=random --entry hand=500,1000,200,800,60,600 \
        --entry pos=100,0,0,0,0,0 --entry tuned4=248,681,553,546,418,571 --games 100000 --seed 1
  One candidate against a pool, resumable:
    tessarix-batch tournament --gauntlet new --entry new=340,316,557,132,474,860 \
        --entry random=random --entry hand=500,1000,200,800,60,600 --checkpoint t.ckpt
    tessarix-batch tournament ...the same options... --resume t.ckpt

Exit status: 0 done, 1 an output could not be written, 2 bad input, 130/143 stopped by
SIGINT/SIGTERM (the standings so far, marked PARTIAL; --resume goes on).)";

bool validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (const char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '.' &&
            ch != '+')
            return false;
    return true;
}

// Gives the index in the order the entries were given. It needs the complete entry list, and
// relies on buildRequest having refused duplicate names, since it stops at the first match.
std::int32_t entryNamed(const experiment::TournamentConfig& c, const std::string& option,
                        const std::string& name) {
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].name == name) return static_cast<std::int32_t>(i);
    throw BadInput(option + ": no entry is named '" + name + "'");
}

// The state in a checkpoint for this tournament; the file is only read. Nothing when it
// does not exist and need not.
std::optional<experiment::TournamentState> readCheckpoint(
    const std::string& option, const std::string& path, const experiment::TournamentConfig& config,
    bool mustExist) {
    // Every refusal below starts with this, so the user learns that the file was not touched.
    const std::string refused = option + ": " + path + " is not used and left as it is: ";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only a file known to be absent counts as nothing to continue. Any other failure of stat
        // refuses the path, because the run would later write its own checkpoint there.
        if (!mustExist && errno == ENOENT) return std::nullopt;
        throw BadInput(refused + "no such file");
    }
    // A FIFO or a device would block or never end.
    if (!S_ISREG(info.st_mode)) throw BadInput(refused + "it is not a regular file");
    const storage::FileContent file = storage::readWholeFile(path);
    if (file.status != storage::ReadStatus::Read)
        throw BadInput(refused + "it cannot be read as a file");
    // Parsing is done against the configuration, so config must already be complete, rounds and
    // seed included, when this function is called.
    experiment::ParsedTournament parsed = experiment::parseTournamentCheckpoint(file.bytes, config);
    if (!parsed.state) throw BadInput(refused + parsed.error);
    return *std::move(parsed.state);
}

// The order matters: entries come first because --gauntlet and --anchor look names up among them,
// the rounds are worked out once seats, candidate and table blocks are set, and checkpoints are
// read last, against the finished configuration. The first bad option throws BadInput and no
// request results.
TournamentRequest buildRequest(const RawTournament& o) {
    TournamentRequest r;
    experiment::TournamentConfig& c = r.config;
    if (o.entries.size() < 2)
        throw BadInput("--entry: " + std::to_string(o.entries.size()) +
                       " entries; a tournament needs at least 2, e.g. --entry random=random "
                       "--entry hand=500,1000,200,800,60,600");
    std::set<std::string> names;
    for (const std::string& text : o.entries) {
        // Splits at the first '=': tuned4=248,681,553,546,418,571 gives the name tuned4 and leaves
        // the six weights for strategyOption. Without an '=' eq is npos and the test below throws
        // before eq + 1 is used.
        const std::size_t eq = text.find('=');
        const std::string name = text.substr(0, eq);
        if (eq == std::string::npos || !validName(name))
            throw BadInput("--entry: '" + text +
                           "' is not NAME=SPEC; allowed: a name of 1..32 letters, digits, "
                           "- _ . + and a strategy, e.g. tuned4=248,681,553,546,418,571");
        if (!names.insert(name).second)
            throw BadInput("--entry: the name '" + name + "' is given twice");
        c.entries.push_back({name, strategyOption("--entry " + name, text.substr(eq + 1))});
    }
    if (c.entries.size() > 255)
        throw BadInput("--entry: " + std::to_string(c.entries.size()) +
                       " entries; allowed at most 255");
    c.players = o.players.empty()
                    ? 4
                    : static_cast<std::int32_t>(integerOption("--players", o.players, 2, 32));
    if (!o.scoring.empty()) c.placement = scoringOption(o.scoring);
    if (!o.maxRounds.empty())
        c.maxRounds = integerOption("--max-rounds", o.maxRounds, 1, INT64_MAX / 2);
    // A drawn seed is flagged so that the printed header can say so; passing the printed number as
    // --seed asks for the same seed again.
    if (o.seed.empty()) {
        c.seed = drawnSeed();
        r.seedDrawn = true;
    } else {
        c.seed = seedOption(o.seed);
    }
    r.threads = threadsOption(o.threads);
    if (!o.gauntlet.empty()) c.candidate = entryNamed(c, "--gauntlet", o.gauntlet);
    r.anchor = o.anchor.empty() ? experiment::defaultAnchor(c.entries)
                                : entryNamed(c, "--anchor", o.anchor);
    if (!o.tableBlocks.empty())
        c.tableBlocks =
            static_cast<std::int32_t>(integerOption("--table-blocks", o.tableBlocks, 1, 4096));
    r.gamesAsked =
        o.games.empty() ? kDefaultGames : integerOption("--games", o.games, 1, kMaxGames);
    // Whole rounds can come to more games than were asked for; gamesAsked keeps the user's number
    // so that the header can show both.
    c.rounds = c.roundsFor(r.gamesAsked);
    // Dividing the limit avoids a product that might overflow, and the integer division stays
    // exact: with a limit of 10 and 4 games a round, 10 / 4 is 2, so 2 rounds (8 games) pass and 3
    // (12 games) are refused.
    if (c.rounds > kMaxGames / c.gamesPerRound())
        throw BadInput("--games: " + std::to_string(r.gamesAsked) + " games need more than " +
                       std::to_string(kMaxGames) + " in whole rounds of the schedule");
    // The default is a tenth of the planned games, so 200 000 give a step of 20 000. The floor of
    // 1 is for plans under 10 games, where the division gives 0, which would mean no interim
    // standings at all.
    r.interim = o.interim.empty() ? std::max<std::int64_t>(1, c.rounds * c.gamesPerRound() / 10)
                                  : integerOption("--interim", o.interim, 0, kMaxGames);
    // The options were checked one at a time above; this checks the configuration as a whole,
    // before any output path is looked at.
    if (const auto error = experiment::validate(c)) throw BadInput(*error);
    r.quiet = o.quiet;
    r.progress = o.progress;

    // Outputs: each writable, none the same file as another.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--json", &o.json}, {"--csv", &o.csv}, {"--plot", &o.plot}};
    // With --resume alone the resumed file is also the one updated, so it has to pass the same
    // output checks below.
    r.checkpointPath = o.checkpoint.empty() ? o.resume : o.checkpoint;
    std::set<std::string> paths;
    for (const auto& [option, path] : outputs) {
        if (path->empty()) continue;
        checkOutput(option, *path);
        if (!paths.insert(*path).second)
            throw BadInput(std::string(option) + ": " + *path + " is another output already");
    }
    if (!r.checkpointPath.empty()) {
        checkOutput("--checkpoint", r.checkpointPath);
        if (paths.contains(r.checkpointPath))
            throw BadInput("--checkpoint: " + r.checkpointPath + " is another output already");
    }
    r.jsonPath = o.json;
    r.csvPath = o.csv;
    r.plotPath = o.plot;
    r.resumePath = o.resume;
    // A file in the checkpoint's place is overwritten only when it is a checkpoint of this
    // very tournament, which is then continued as --resume would.
    if (!o.resume.empty()) r.resumed = readCheckpoint("--resume", o.resume, c, true);
    if (!o.checkpoint.empty() && o.checkpoint != o.resume) {
        // Read even when --resume has already supplied a state: the throw on a file that does not
        // belong to this tournament is what keeps it from being overwritten. A matching one is
        // used only if nothing was resumed; otherwise the state from --resume wins.
        auto found = readCheckpoint("--checkpoint", o.checkpoint, c, false);
        if (found && !r.resumed) {
            r.resumed = std::move(found);
            r.resumePath = o.checkpoint;
        }
    }
    return r;
}

// Groups digits in threes from the right by looking at how many remain: 1234567 has 6 left at
// index 1 and 3 left at index 4, giving 1 234 567. The test i > 0 prevents a leading space when
// the length is a multiple of three, as in 100 000.
std::string gamesText(std::int64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

}  // namespace

// An empty result means that out is filled and the run can go on; a value is the exit status for
// the caller to return.
std::optional<int> parseTournament(int argc, const char* const* argv, TournamentRequest& out) {
    CLI::App app{
        "tessarix-batch tournament: many strategies at tables of N seats, one rating\n"
        "list with 95 % intervals, the likelihood of superiority of every pair and\n"
        "how often each placed before each other.",
        kName};
    app.get_formatter()->column_width(34);
    app.footer(kExamples);
    RawTournament raw;
    app.add_option("--entry", raw.entries,
                   "An entry: a name and a strategy ('random' or six\n"
                   "weights); repeat, at least 2\n"
                   "  e.g. --entry tuned4=248,681,553,546,418,571")
        ->type_name("NAME=SPEC")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("-n,--players", raw.players,
                   "Seats at a table, 2..32 (default 4); fewer entries\n"
                   "than seats sit at a table more than once")
        ->type_name("N");
    app.add_option("--games", raw.games,
                   "Games to play (default 200000), rounded up to whole\n"
                   "rounds of the schedule so every entry plays as often")
        ->type_name("G");
    app.add_option("--gauntlet", raw.gauntlet,
                   "This entry sits at every table, the others fill the\n"
                   "rest of the seats\n  e.g. --gauntlet tuned4")
        ->type_name("NAME");
    app.add_option("--anchor", raw.anchor,
                   "The entry rated 0 (default: the first playing at\n"
                   "random, else the first)")
        ->type_name("NAME");
    app.add_option("--scoring", raw.scoring,
                   "placement (default) or win: how a game is scored; the\n"
                   "ratings use the order of finishing either way")
        ->type_name("placement|win");
    app.add_option("--seed", raw.seed,
                   "Seed, 0..2^64-1 (decimal or 0x...); drawn and\nprinted when not given")
        ->type_name("S");
    app.add_option("-j,--threads", raw.threads,
                   "Threads to play on, 1..1024 (default: all cores,\nhere " +
                       std::to_string(allCores()) + ")")
        ->type_name("T");
    app.add_option("--max-rounds", raw.maxRounds,
                   "Cut a game after R rounds (default " +
                       std::to_string(experiment::kDefaultMaxRounds) +
                       "); blocks\nwith a cut game are left out")
        ->type_name("R");
    app.add_option("--table-blocks", raw.tableBlocks,
                   "Blocks a table plays on each visit, 1..4096\n(default: " +
                       std::to_string(experiment::kVisitGames) + " games worth)")
        ->type_name("B");
    app.add_option("--interim", raw.interim,
                   "Print the standings every G games (default: a tenth\nof the games; 0 never)")
        ->type_name("G");
    app.add_option("--json", raw.json, "Write the standings as JSON")->type_name("FILE");
    app.add_option("--csv", raw.csv, "Write the rating list as CSV")->type_name("FILE");
    app.add_option("--plot", raw.plot, "Draw the ratings with their intervals (PNG)")
        ->type_name("FILE");
    app.add_option("--checkpoint", raw.checkpoint,
                   "Keep the state here (every 30 s, at a stop and at the\n"
                   "end) to go on with --resume; a checkpoint of this same\n"
                   "tournament found there is continued")
        ->type_name("FILE");
    app.add_option("--resume", raw.resume,
                   "Go on from this checkpoint (the same entries and\n"
                   "options; --games may be larger); it is updated\n"
                   "unless --checkpoint names another file")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", raw.quiet, "No progress and no interim standings");
    app.add_flag("--progress", raw.progress,
                 "The progress line even when standard error is not a\nterminal");
    // The request is built completely before it is assigned, so a BadInput thrown on the way
    // leaves out as it was.
    return parseSubcommand(app, argc, argv, [&] { out = buildRequest(raw); });
}

// Returns the exit status of the process. A stop by signal takes precedence over a failed output,
// and a failed output does not keep the remaining ones from being tried.
int tournamentMain(int argc, const char* const* argv, experiment::BlockPlayer& player) {
    TournamentRequest request;
    if (const auto status = parseTournament(argc, argv, request)) return *status;
    const experiment::TournamentConfig& c = request.config;
    // Has to come before play starts, so that a first Ctrl-C sets the flag handed over as
    // options.cancel and the standings so far can still be printed.
    catchStopSignals();

    // Built here only to describe the schedule in the header; playTournament receives the
    // configuration, not this object.
    const experiment::TournamentSchedule schedule(c.shape());
    const std::int64_t planned = c.rounds * c.gamesPerRound();
    std::string entries;
    for (const auto& e : c.entries)
        entries += "  " + e.name + " = " + experiment::strategyText(e.values) + "\n";
    // The strings made inside the argument list live until the whole call has ended, so their
    // c_str() pointers remain valid while printf reads them.
    std::printf(
        "%s: %zu entries at tables of %d, %s scoring, seed %llu%s\n%s"
        "Schedule: %s%lld tables a round (%s), %d blocks of %d games a visit; %lld rounds = "
        "%s games%s\n",
        kName, c.entries.size(), c.players, c.placement ? "placement" : "win",
        static_cast<unsigned long long>(c.seed), request.seedDrawn ? " (drawn)" : "",
        entries.c_str(),
        c.candidate >= 0 ? ("gauntlet of " + c.entries[c.candidate].name + ", ").c_str() : "",
        static_cast<long long>(schedule.tablesPerRound()),
        schedule.complete() ? "every combination" : "a cyclic design on a new order each round",
        c.blocksPerVisit(), c.players, static_cast<long long>(c.rounds), gamesText(planned).c_str(),
        planned != request.gamesAsked ? (" (" + gamesText(request.gamesAsked) + " asked)").c_str()
                                      : "");
    experiment::TournamentState state =
        request.resumed ? *request.resumed : experiment::startTournament(c);
    if (request.resumed)
        std::printf("Resumed from %s: %lld visits, %s games\n", request.resumePath.c_str(),
                    static_cast<long long>(state.visitsDone),
                    gamesText(state.placements.games()).c_str());
    // Brings the header out before play begins, even when standard output is a pipe or a file and
    // would be held back in a buffer.
    std::fflush(stdout);

    // The clock covers this run only, not the time spent before a resume.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Blocks with a cut game are left out of the placements but were still played, so they are
    // added back at one game per seat: 1 000 counted games and 3 cut blocks at tables of 4 make 1
    // 012. Comparing with planned needs this total.
    const auto playedGames = [&](const experiment::Placements& p) {
        return p.games() + p.cutBlocks() * c.players;
    };
    // Taken now, because state is moved into playTournament later.
    const std::int64_t resumedGames = playedGames(state.placements);
    const bool tty = ::isatty(STDERR_FILENO);
    // --quiet wins over --progress.
    const bool showProgress = !request.quiet && (request.progress || tty);
    bool progressShown = false;
    // On a terminal this wipes the unfinished progress line so that other output starts on a clean
    // one. Elsewhere each progress report ended with a newline and nothing needs erasing.
    const auto clearProgress = [&] {
        if (progressShown) std::fputs(tty ? "\r\033[K" : "", stderr);
        progressShown = false;
    };

    bool checkpointFailed = false;
    // After one failure no further write is tried, so the message appears once; the flag also
    // turns the final exit status into 1 and suppresses the hint about resuming.
    const auto writeCheckpoint = [&](const experiment::TournamentState& s) {
        if (request.checkpointPath.empty() || checkpointFailed) return;
        if (!storage::writeFileAtomically(request.checkpointPath,
                                          experiment::checkpointText(c, s))) {
            std::fprintf(stderr, "%s: cannot write the checkpoint %s\n", kName,
                         request.checkpointPath.c_str());
            checkpointFailed = true;
        }
    };

    experiment::PlayOptions options;
    options.threads = request.threads;
    options.cancel = stopRequested();
    experiment::TournamentCallbacks callbacks;
    if (showProgress)
        callbacks.progress = [&](std::int64_t games) {
            // The rate uses only games of this run, to match the clock, while the remaining count
            // includes resumed ones. Resumed at 60 000 of 100 000 with 10 000 more played in 5 s:
            // 2 000 games/s, 30 000 left, 15 s to go.
            const double s = elapsed();
            const std::int64_t done = resumedGames + games;
            const double rate = s > 0 ? static_cast<double>(games) / s : 0;
            std::fprintf(stderr, "%s%s / %s games  %.0f games/s  %.0f s left%s", tty ? "\r" : "",
                         gamesText(done).c_str(), gamesText(planned).c_str(), rate,
                         rate > 0 ? static_cast<double>(planned - done) / rate : 0.0,
                         tty ? "   " : "\n");
            std::fflush(stderr);
            progressShown = true;
        };
    // The first multiple of the step beyond what is already played: resumed at 45 000 with a step
    // of 20 000, (2 + 1) * 20 000 = 60 000. With interim 0 the threshold is INT64_MAX, so
    // afterVisit returns before it would divide by zero.
    std::int64_t nextInterim =
        request.interim > 0 ? (resumedGames / request.interim + 1) * request.interim : INT64_MAX;
    auto lastCheckpoint = std::chrono::steady_clock::now();
    callbacks.afterVisit = [&](const experiment::TournamentState& s) {
        const std::int64_t games = playedGames(s.placements);
        // Checked only between visits, so a long visit can stretch the interval beyond the 30 s.
        if (std::chrono::steady_clock::now() - lastCheckpoint >= kCheckpointEvery) {
            writeCheckpoint(s);
            lastCheckpoint = std::chrono::steady_clock::now();
        }
        // At the planned total the final report follows at once, so no interim one is printed.
        if (games < nextInterim || games >= planned) return;
        // Worked out from the games played instead of adding one step, so a visit that passes
        // several thresholds prints a single report.
        nextInterim = (games / request.interim + 1) * request.interim;
        if (request.quiet) return;
        TournamentReport interim{&c, experiment::rate(s.placements, request.anchor), planned,
                                 elapsed(), false};
        clearProgress();
        std::printf("\n%s", standingsText(interim, false).c_str());
        std::fflush(stdout);
    };

    experiment::TournamentResult result;
    try {
        result = experiment::playTournament(player, c, std::move(state), options, callbacks);
    } catch (const std::bad_alloc&) {
        // No result exists here, so no last checkpoint or report is written; a checkpoint saved
        // earlier in the run stays on disk.
        clearProgress();
        std::fprintf(stderr, "%s: not enough memory to keep the placements of %s games\n", kName,
                     gamesText(planned).c_str());
        return 1;
    }
    clearProgress();
    // Saved after a complete run too, which lets a later call with a larger --games go on from
    // here.
    writeCheckpoint(result.state);

    // The ratings come from result.completed while the checkpoint keeps result.state, which counts
    // whole visits, so after a stop the two need not cover the same games.
    TournamentReport report{&c, experiment::rate(result.completed, request.anchor), planned,
                            elapsed(), result.cancelled};
    std::printf("\n%s", standingsText(report, true).c_str());
    if (result.cancelled && !request.checkpointPath.empty() && !checkpointFailed)
        std::printf(
            "Stopped: the checkpoint %s holds %lld whole visits; the same command with "
            "--resume %s goes on\n",
            request.checkpointPath.c_str(), static_cast<long long>(result.state.visitsDone),
            request.checkpointPath.c_str());
    std::fflush(stdout);

    bool written = writeOutput(kName, request.jsonPath, standingsJson(report));
    // The call stands before && written so that the CSV is attempted even when the JSON failed.
    written = writeOutput(kName, request.csvPath, standingsCsv(report)) && written;
    std::vector<RatingRow> rows;
    // rankOrder gives indices that serve both the configuration's entries and the standings table,
    // so the two must keep the same order.
    for (const std::int32_t i : rankOrder(report.standings))
        rows.push_back({c.entries[i].name, report.standings.table[i].rating});
    const std::string title = std::to_string(c.entries.size()) + " entries at tables of " +
                              std::to_string(c.players) + ", " + gamesText(report.standings.games) +
                              " games" + (report.partial ? " (PARTIAL)" : "");
    if (!request.plotPath.empty() && !writeRatingPlot(request.plotPath, rows, title)) {
        std::fprintf(stderr, "%s: cannot write %s\n", kName, request.plotPath.c_str());
        written = false;
    }
    // Follows the shell's convention of 128 plus the signal number: SIGINT (2) gives 130 and
    // SIGTERM (15) gives 143. A stop with no signal recorded also reports 130.
    if (result.cancelled) return stopSignal() != 0 ? 128 + stopSignal() : 130;
    return written && !checkpointFailed ? 0 : 1;
}

}  // namespace cli
