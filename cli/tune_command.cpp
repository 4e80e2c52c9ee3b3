/*
 * Searches for the six strategy weights that score best against a field, checks them on separate
 * games and hands on a result. The option texts are first turned into one checked request, so a
 * bad value ends the command before the search plays anything. The field is built first, since its
 * block size decides how game counts are rounded, and checkpoints are read last, against the
 * finished configuration. The search runs with hooks for progress and checkpoints, and a continued
 * run starts from a list of evaluations already answered. Report, trace, plot and settings file
 * are all derived from the same result.
 */
#include "cli/tune_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/field_options.h"
#include "cli/option_values.h"
#include "cli/settings_slot.h"
#include "cli/tune_plot.h"
#include "experiment/strategy_text.h"
#include "experiment/tune_checkpoint.h"
#include "experiment/tuner.h"
#include "storage/atomic_file.h"
#include "storage/write_error.h"

namespace cli {

namespace {

// These three defaults are quoted in the option help below and have to be changed there as well.
constexpr std::int64_t kDefaultBudget = 200'000;
constexpr std::int64_t kDefaultEvalGames = 1000;
constexpr std::int64_t kDefaultValidate = 40'000;
// Large enough for long searches, and small enough that adding a block size in blocksFor cannot
// overflow.
constexpr std::int64_t kMaxGames = std::int64_t{1} << 40;

// Options as typed. The method carries its default here; for the other strings an empty value
// means not given, and buildRequest chooses what applies.
struct RawTune {
    FieldOptions field;
    std::string method = "bobyqa", budget, evalGames, validate, start, lower, upper;
    std::string trace, plot, writeSettings, slot, checkpoint, resume;
};

// The accepted options in the form the run uses. The settings path and the slot are set together
// or not at all.
struct TuneRequest {
    experiment::TuneConfig config;
    std::int32_t threads = 1;
    bool quiet = false, seedDrawn = false;
    std::string tracePath, plotPath, settingsPath;
    // Stays 0 when no settings file is to be written; accepted slots start at 1.
    int slot = 0;
    std::string checkpointPath;  // where the checkpoints go (empty: none)
    // Evaluations taken over from a checkpoint; an empty list means that the search starts from
    // the beginning.
    std::vector<experiment::Evaluation> replay;
};

// Shown by --help under the options. The order of the weight names is the order in which values
// are typed and in which traceCsv labels its columns.
const char* const kExamples = R"(
The weights: Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist, whole numbers 0..1000.
The search maximises the tuned strategy's points per game; every iteration plays its
candidates on the same seeds, and the validation on seeds the search never saw.

Examples:
  Against three random players, seats rotated, 200 000 games, a trace and a checkpoint:
    tessarix-batch tune --players 4 --budget 200000 --seed 1 --trace trace.csv \
        --checkpoint tune.ckpt
  Continue it after an interruption (the same options; the result is the same):
    tessarix-batch tune --players 4 --budget 200000 --seed 1 --trace trace.csv \
        --resume tune.ckpt

Exit status: 0 done, 2 bad input (nothing written), 1 an output failed.)";

// Rounds up, so that a run plays at least the games asked for. With blocks of 3, 1000 games give
// 1002 / 3 = 334 blocks, or 1002 games. Zero games stay zero blocks, which --validate 0 relies on.
// The block size must be positive.
std::int64_t blocksFor(std::int64_t games, std::int32_t blockSize) {
    return (games + blockSize - 1) / blockSize;
}

// The callers pass the configuration's current value as the fallback, so an omitted option leaves
// the default of TuneConfig unchanged.
experiment::Weights weightsFrom(const std::string& option, const std::string& text,
                                const experiment::Weights& fallback) {
    return text.empty() ? fallback : experiment::weightsOf(weightsOption(option, text));
}

// The checkpoint to continue from, refused with the reason when it cannot be used; the
// file is never written in that case.
std::vector<experiment::Evaluation> readCheckpoint(const std::string& option,
                                                   const std::string& path,
                                                   const experiment::TuneConfig& config,
                                                   bool mustExist) {
    const storage::FileContent file = storage::readWholeFile(path);
    // A file that may be missing yields an empty list, which means the same as a fresh start.
    if (file.status == storage::ReadStatus::Missing && !mustExist) return {};
    const std::string refused = option + ": " + path + " is not used and left as it is: ";
    // Decided before parsing, so that a missing or unreadable file is reported as that and not as
    // a malformed checkpoint.
    if (file.status != storage::ReadStatus::Read)
        throw BadInput(refused + (file.status == storage::ReadStatus::Missing
                                      ? "no such file"
                                      : "it cannot be read as a file"));
    experiment::ParsedCheckpoint parsed = experiment::parseCheckpoint(file.bytes, config);
    if (!parsed.answered) throw BadInput(refused + parsed.error);
    // Moves the list out of the optional; dereferencing without the move would copy every
    // evaluation.
    return *std::move(parsed.answered);
}

// Throws BadInput at the first problem. The steps build on each other: the field gives the block
// size, the block size gives the block counts, and the finished configuration is what a checkpoint
// is parsed against.
TuneRequest buildRequest(const RawTune& o) {
    TuneRequest r;
    Field field = buildField(o.field);
    experiment::TuneConfig& c = r.config;
    c.field = field.config;
    // The search takes its seed from the field options, so one --seed fixes both.
    c.seed = field.config.seed;
    r.seedDrawn = field.seedDrawn;
    r.threads = field.threads;
    r.quiet = o.field.quiet;
    c.method = o.method;
    c.start = weightsFrom("--start", o.start, c.start);
    c.lower = weightsFrom("--lower", o.lower, c.lower);
    c.upper = weightsFrom("--upper", o.upper, c.upper);
    c.budget =
        o.budget.empty() ? kDefaultBudget : integerOption("--budget", o.budget, 1, kMaxGames);
    // Read only after the field is in place, because both block counts below are rounded with it.
    const std::int32_t size = c.field.blockSize();
    c.evalBlocks =
        blocksFor(o.evalGames.empty() ? kDefaultEvalGames
                                      : integerOption("--eval-games", o.evalGames, 1, kMaxGames),
                  size);
    // The only game count here that may be 0, which leaves the validation out; the budget and the
    // evaluation size need at least one game.
    c.validateBlocks =
        blocksFor(o.validate.empty() ? kDefaultValidate
                                     : integerOption("--validate", o.validate, 0, kMaxGames),
                  size);
    if (const auto error = experiment::validate(c)) {
        // The validator returns only a message, so the option to blame is found from how the
        // message begins. A message with a new wording falls through to the last case and is
        // reported under --lower/--upper.
        const std::string what = *error;
        const char* option = what.starts_with("unknown method") ? "--method"
                             : what.starts_with("a budget")     ? "--budget"
                             : what.starts_with("start")        ? "--start"
                                                                : "--lower/--upper";
        throw BadInput(std::string(option) + ": " + what);
    }

    checkOutput("--trace", o.trace);
    checkOutput("--plot", o.plot);
    r.tracePath = o.trace;
    r.plotPath = o.plot;
    // Either option without the other is refused, and the error names the one that was given: an
    // empty slot at this point means that --write-settings was present.
    if (!o.writeSettings.empty() || !o.slot.empty()) {
        if (o.writeSettings.empty() || o.slot.empty())
            throw BadInput(std::string(o.slot.empty() ? "--write-settings" : "--slot") +
                           ": --write-settings FILE and --slot P go together");
        r.slot = static_cast<int>(integerOption("--slot", o.slot, 1, engine::kMaxPlayers));
        // The file is written only at the very end, so a problem with it is looked for now, before
        // the search spends its budget.
        if (const std::string problem = settingsFileProblem(o.writeSettings); !problem.empty())
            throw BadInput("--write-settings: " + o.writeSettings + ": " + problem);
        r.settingsPath = o.writeSettings;
    }
    if (!o.resume.empty()) {
        // Here the file must exist, so a mistyped path is an error and not a silent fresh start.
        r.replay = readCheckpoint("--resume", o.resume, c, true);
        // New checkpoints go back into the resumed file unless --checkpoint names another.
        r.checkpointPath = o.checkpoint.empty() ? o.resume : o.checkpoint;
        // Only the exception matters here, and the list is dropped. A file already at the other
        // path must be missing or usable for this same configuration, otherwise the run stops
        // instead of overwriting it.
        if (!o.checkpoint.empty() && o.checkpoint != o.resume)
            readCheckpoint("--checkpoint", o.checkpoint, c, false);
    } else if (!o.checkpoint.empty()) {
        // A checkpoint of this very run is continued; anything else there is kept.
        r.replay = readCheckpoint("--checkpoint", o.checkpoint, c, false);
        r.checkpointPath = o.checkpoint;
    }
    // Neither option leaves the path empty, which counts as nothing to check.
    checkOutput(o.resume.empty() ? "--checkpoint" : "--resume", r.checkpointPath);
    return r;
}

std::string weightsLine(const experiment::Weights& w) {
    return experiment::strategyText(experiment::valuesOf(w));
}

// Writes one row per iteration. The header names have to stay in the order of w[0] to w[5], as
// nothing else ties a column to its weight.
std::string traceCsv(const experiment::TuneResult& result) {
    std::string csv =
        "iteration,games,estimate,best,Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist\n";
    char line[256];
    for (const experiment::TraceRow& row : result.trace) {
        const auto& w = row.current;
        std::snprintf(line, sizeof line, "%lld,%lld,%.6f,%.6f,%d,%d,%d,%d,%d,%d\n",
                      static_cast<long long>(row.iteration), static_cast<long long>(row.games),
                      row.estimate, row.best, w[0], w[1], w[2], w[3], w[4], w[5]);
        csv += line;
    }
    return csv;
}

// Builds the whole text without printing it. The validation part appears only when blocks were
// played, while the weights handed on are always the last line.
std::string report(const TuneRequest& request, const experiment::TuneResult& result) {
    const experiment::TuneConfig& c = request.config;
    const std::int32_t size = c.field.blockSize();
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line,
                  "Search: %lld evaluations (%lld from the checkpoint), %lld games, %lld "
                  "iterations\n",
                  static_cast<long long>(result.evaluations),
                  static_cast<long long>(result.replayed), static_cast<long long>(result.gamesUsed),
                  static_cast<long long>(result.trace.size()));
    out += line;
    // Side A of the paired blocks is the tuned strategy and side B the start, so a positive
    // difference speaks for the tuned weights.
    const experiment::PairedBlocks& v = result.validation;
    if (v.blocks > 0) {
        std::snprintf(line, sizeof line,
                      "Validation on %lld fresh games each (%lld blocks of %d%s), points per game "
                      "with 95%% CI:\n",
                      static_cast<long long>(v.blocks * size), static_cast<long long>(v.blocks),
                      size, v.cutBlocks ? ", blocks with cut games left out" : "");
        out += line;
        out += "  tuned   " + weightsLine(result.best) + "   " +
               intervalText(experiment::meanOfA(v, size), false) + "\n";
        out += "  start   " + weightsLine(result.start) + "   " +
               intervalText(experiment::meanOfB(v, size), false) + "\n";
        out += "  tuned - start   " + intervalText(experiment::meanDifference(v, size), true) +
               "   (paired by block)\n";
    }
    // The choice between tuned and start weights is made in handedOn, not here. The two cases
    // below only explain it, and any other outcome is printed without a remark.
    const experiment::HandedOn handed = experiment::handedOn(result, size);
    if (handed.support == experiment::Support::NotBetter)
        out +=
            "The tuned weights are not better than the start on the validation games (the "
            "interval of tuned - start reaches 0): the start is handed on.\n";
    else if (handed.support == experiment::Support::NotValidated)
        out += "Not validated (--validate 0): the tuned weights are handed on unchecked.\n";
    // Prints the weights handed on and not result.best; the two differ when validation did not
    // show the tuned weights to be better.
    out += "Best weights:\n" + weightsLine(handed.weights) + "\n";
    return out;
}

}  // namespace

// The games are played by the block player the caller provides, so this function does not depend
// on where they run. Returns 0, 1 when an output failed, or 2 for bad input.
int tuneMain(int argc, const char* const* argv, experiment::BlockPlayer& player) {
    CLI::App app{
        "tessarix-batch tune: searches the six weights of one strategy that\n"
        "score most points per game against a field, then checks them\n"
        "against the starting weights on games the search never saw.",
        "tessarix-batch tune"};
    app.get_formatter()->column_width(34);
    // One operand has to be a std::string, since two plain character pointers cannot be joined
    // with +.
    app.footer(std::string(kExamples) + "\n" + experiment::strategyForms());
    RawTune raw;
    addFieldOptions(app, raw.field, "tuned");
    app.add_option("--method", raw.method,
                   "Optimiser: bobyqa (default; NLopt, on common seeds\nwith restarts), cmaes "
                   "(pagmo2), spsa\n  e.g. --method cmaes")
        ->type_name("M");
    app.add_option("--budget", raw.budget,
                   "Games the search may play (default 200000)\n  e.g. --budget 1000000")
        ->type_name("G");
    app.add_option("--eval-games", raw.evalGames,
                   "Games per evaluation of a candidate, rounded up to\n"
                   "whole blocks (default 1000)\n  e.g. --eval-games 2000")
        ->type_name("G");
    app.add_option("--start", raw.start,
                   "Weights to start from (default 500 each)\n"
                   "  e.g. --start 500,1000,200,800,60,600")
        ->type_name("W");
    app.add_option("--lower", raw.lower, "Lower bounds of the weights (default 0 each)")
        ->type_name("W");
    app.add_option("--upper", raw.upper, "Upper bounds of the weights (default 1000 each)")
        ->type_name("W");
    app.add_option("--validate", raw.validate,
                   "Games of the final check, for the result and the start\n"
                   "each, on fresh seeds (default 40000; 0: none)")
        ->type_name("G");
    app.add_option("--trace", raw.trace,
                   "Write iteration, games, estimate, best so far and the\n"
                   "weights as CSV\n  e.g. --trace trace.csv")
        ->type_name("FILE");
    app.add_option("--plot", raw.plot,
                   "Draw the estimate and the best so far against the\n"
                   "games used, with the validation marked, as PNG\n"
                   "  e.g. --plot search.png")
        ->type_name("FILE");
    app.add_option("--write-settings", raw.writeSettings,
                   "Write the tuned weights into the window's settings\n"
                   "file as player P's strategy (with --slot); the\n"
                   "file's other lines stay as they are\n"
                   "  e.g. --write-settings tessarix.ini --slot 1")
        ->type_name("FILE");
    app.add_option("--slot", raw.slot, "The player 1..32 that --write-settings sets")
        ->type_name("P");
    app.add_option("--checkpoint", raw.checkpoint,
                   "Write the search's state after every iteration; a\n"
                   "checkpoint of this same run found there is continued\n"
                   "  e.g. --checkpoint tune.ckpt")
        ->type_name("FILE");
    app.add_option("--resume", raw.resume,
                   "Continue from this checkpoint (the same options as the\n"
                   "run that wrote it); ends as the uninterrupted run would")
        ->type_name("FILE");

    // Filled in by the lambda below and referred to by the hooks, so it has to live until the
    // search is over.
    TuneRequest request;
    if (const auto status = parseSubcommand(app, argc, argv, [&] { request = buildRequest(raw); }))
        return *status;

    const experiment::TuneConfig& c = request.config;
    std::fprintf(stderr,
                 "tessarix-batch tune: %d players, %s scoring, %s, method %s, budget %lld games "
                 "(%lld evaluations of %lld games), seed %llu%s\n",
                 c.field.players, c.field.placement ? "placement" : "win",
                 c.field.rotate ? "seats rotated" : "seats fixed", c.method.c_str(),
                 static_cast<long long>(c.budget), static_cast<long long>(c.maxEvaluations()),
                 static_cast<long long>(c.gamesPerEvaluation()),
                 static_cast<unsigned long long>(c.seed), request.seedDrawn ? " (drawn)" : "");
    if (!request.replay.empty())
        std::fprintf(stderr, "tessarix-batch tune: continuing from %s, %zu evaluations done\n",
                     request.checkpointPath.c_str(), request.replay.size());

    experiment::TuneHooks hooks;
    hooks.play.threads = request.threads;
    // Hands the answered evaluations to the search; the report later shows how many of them were
    // used.
    hooks.replay = request.replay;
    // The progress line rewrites itself in place, which makes sense on a terminal only.
    const bool progress = !request.quiet && ::isatty(STDERR_FILENO);
    hooks.onIteration = [&](const experiment::TraceRow& row) {
        if (!progress) return;
        std::fprintf(stderr, "\riteration %lld  %lld / %lld games  estimate %.4f  best %.4f   ",
                     static_cast<long long>(row.iteration), static_cast<long long>(row.games),
                     static_cast<long long>(c.budget), row.estimate, row.best);
        std::fflush(stderr);
    };
    bool checkpointFailed = false;
    // Gets the list of answered evaluations and replaces the file as a whole rather than appending
    // to it. After one failed write it stops trying, so the message is not repeated at each
    // iteration, and the search itself continues.
    hooks.onCheckpoint = [&](const std::vector<experiment::Evaluation>& answered) {
        if (request.checkpointPath.empty() || checkpointFailed) return;
        if (!storage::writeFileAtomically(request.checkpointPath,
                                          experiment::checkpointText(c, answered))) {
            std::fprintf(stderr, "\ntessarix-batch tune: cannot write the checkpoint %s\n",
                         request.checkpointPath.c_str());
            checkpointFailed = true;
        }
    };

    const experiment::TuneResult result = experiment::tune(c, player, hooks);
    // Clears what is left of the progress line, since the report may go to the same terminal.
    if (progress) std::fputs("\r\033[K", stderr);
    // Printed before any file is written, so that the weights found are not lost when an output
    // fails.
    std::fputs(report(request, result).c_str(), stdout);
    std::fflush(stdout);

    // Starts the record of failures; each later output is still attempted and can only turn it to
    // false.
    bool written = writeOutput("tessarix-batch tune", request.tracePath, traceCsv(result));
    if (!request.plotPath.empty()) {
        const std::string title = "tune " + c.method + ": " + std::to_string(c.field.players) +
                                  " players, " + std::to_string(result.gamesUsed) +
                                  " games, seed " + std::to_string(c.seed);
        if (!writeTunePlot(request.plotPath, result, c.field.blockSize(), {title})) {
            std::fprintf(stderr, "tessarix-batch tune: cannot write %s\n",
                         request.plotPath.c_str());
            written = false;
        }
    }
    // A cancelled search leaves the player's settings as they were.
    if (!request.settingsPath.empty() && !result.cancelled) {
        try {
            // Asks handedOn with the same arguments as the report, so the file receives the
            // weights that were printed, which may be the starting ones.
            writePlayerWeights(
                request.settingsPath, request.slot,
                experiment::valuesOf(experiment::handedOn(result, c.field.blockSize()).weights));
        } catch (const storage::WriteError& e) {
            // This writer reports failure by an exception where the others return false; it is
            // caught here so that the command still ends with its own exit status.
            std::fprintf(stderr, "tessarix-batch tune: %s\n", e.what());
            written = false;
        }
    }
    // A lost checkpoint also gives status 1, although the search finished and its report was
    // printed.
    return written && !checkpointFailed ? 0 : 1;
}

}  // namespace cli
