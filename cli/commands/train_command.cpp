#include "cli/commands/train_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>

#include "cli/context/field_options.h"
#include "cli/context/option_values.h"
#include "cli/context/output_files.h"
#include "cli/reports/tune_plot.h"
#include "experiment/core/stop_signals.h"
#include "experiment/players/strategy_text.h"
#include "experiment/training/value_training.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

// Until training joins the command registry, it checks, parses and writes as the other
// commands did before they shared one context.
void checkOutput(const std::string& option, const std::string& path) {
    if (path.empty()) return;
    const std::string reason = unwritableReason(path);
    if (!reason.empty()) throw BadInput(option + ": cannot write " + path + ": " + reason);
}

bool writeOutput(const char* command, const std::string& path, const std::string& bytes) {
    if (path.empty() || storage::writeFileAtomically(path, bytes)) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", command, path.c_str());
    return false;
}

std::optional<int> parseSubcommand(CLI::App& app, int argc, const char* const* argv,
                                   const std::function<void()>& build) {
    try {
        app.parse(argc, argv);
        build();
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s (see --help)\n", app.get_name().c_str(), e.what());
    } catch (const BadInput& e) {
        std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), e.what());
    }
    return 2;
}

constexpr std::int64_t kDefaultGames = 400'000;
constexpr std::int64_t kMaxGames = std::int64_t{1} << 40;
constexpr const char* kTuned = "248,681,553,546,418,571";

const char* const kExamples = R"(
The model values a position for the player who has just moved: its expected share of
the points. It learns by TD(lambda) from its own games: half of them in self-play, the
others in one seat against each --train-against field in turn. The learning curve
plays it against --curve-field in the other seats, on seeds training never plays.
The same options and seed give the same model on the same number of threads.

Examples:
  The model in models/, 400 000 games, a curve point every 25 000 (2 000 games each):
    tessarix-batch train --players 4 --games 400000 --seed 1 -j 2 --model four.net \
        --curve-every 25000 --curve-games 2000 --curve curve.csv --plot curve.png \
        --checkpoint train.ckpt
  Continue it after a stop (the same options; the result is the same):
    ... the same options with --resume train.ckpt
  Play it:
    tessarix-batch match --candidate net:four.net --baseline 248,681,553,546,418,571 \
        --opponent 248,681,553,546,418,571 --opponent 248,681,553,546,418,571

Exit status: 0 done, 2 bad input (nothing written), 1 an output failed, 130 stopped by
Ctrl-C (SIGINT), 143 by a termination request (SIGTERM); the model of the last whole
batch is written, marked partial in the output.)";

struct RawTrain {
    std::string players, seed, threads, maxRounds;
    std::string model, games, hidden, batch, rate, lambda, curveField, curveEvery, curveGames;
    std::vector<std::string> against;
    std::string curve, plot, checkpoint, resume;
    bool quiet = false;
};

struct TrainRequest {
    experiment::TrainConfig config;
    std::int32_t threads = 1;
    bool quiet = false, seedDrawn = false;
    std::string modelPath, curvePath, plotPath, checkpointPath, resumedFrom;
    std::optional<experiment::TrainState> resumed;
};

float numberOption(const std::string& option, const std::string& text, float fallback, float low,
                   float high) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(v >= low && v <= high))
        throw BadInput(option + ": '" + text + "' is not a number within " + std::to_string(low) +
                       ".." + std::to_string(high));
    return v;
}

// A strategy the engine plays itself (random or six weights), as the training table needs.
experiment::Strategy windowStrategy(const std::string& option, const std::string& text) {
    experiment::Strategy s = strategyOption(option, text);
    if (s.kind) throw BadInput(option + ": '" + text + "': random or six weights only");
    s.name = text;
    return s;
}

std::optional<experiment::TrainState> readCheckpoint(const std::string& option,
                                                     const std::string& path,
                                                     const experiment::TrainConfig& config,
                                                     bool mustExist) {
    const storage::FileContent file = storage::readWholeFile(path);
    if (file.status == storage::ReadStatus::Missing && !mustExist) return std::nullopt;
    const std::string refused = option + ": " + path + " is not used and left as it is: ";
    if (file.status != storage::ReadStatus::Read)
        throw BadInput(refused + (file.status == storage::ReadStatus::Missing
                                      ? "no such file"
                                      : "it cannot be read as a file"));
    experiment::ParsedTrainCheckpoint parsed = experiment::parseTrainCheckpoint(file.bytes, config);
    if (!parsed.state) throw BadInput(refused + parsed.error);
    return std::move(parsed.state);
}

TrainRequest buildRequest(const RawTrain& o) {
    TrainRequest r;
    experiment::TrainConfig& c = r.config;
    c.players = o.players.empty()
                    ? 4
                    : static_cast<std::int32_t>(integerOption("--players", o.players, 2, 32));
    if (o.seed.empty()) {
        c.seed = drawnSeed();
        r.seedDrawn = true;
    } else {
        c.seed = seedOption(o.seed);
    }
    r.threads = threadsOption(o.threads);
    r.quiet = o.quiet;
    if (!o.maxRounds.empty())
        c.maxRounds = integerOption("--max-rounds", o.maxRounds, 1, INT64_MAX / 2);
    if (o.model.empty()) throw BadInput("--model: the file the model goes to is required");
    c.games = o.games.empty() ? kDefaultGames : integerOption("--games", o.games, 1, kMaxGames);
    c.hidden = static_cast<std::int32_t>(
        o.hidden.empty() ? 32 : integerOption("--hidden", o.hidden, 1, experiment::kMaxHidden));
    c.batchGames = o.batch.empty() ? 32 : integerOption("--batch", o.batch, 1, 1 << 20);
    c.learningRate = numberOption("--rate", o.rate, 0.003f, 1e-7f, 1.0f);
    c.lambda = numberOption("--lambda", o.lambda, 0.7f, 0.0f, 1.0f);
    for (const std::string& text :
         o.against.empty() ? std::vector<std::string>{kTuned, "random"} : o.against)
        c.opponents.push_back(windowStrategy("--train-against", text));
    c.curveField = windowStrategy("--curve-field", o.curveField.empty() ? kTuned : o.curveField);
    c.curveEvery = o.curveEvery.empty()
                       ? std::max<std::int64_t>(1, c.games / 10)
                       : integerOption("--curve-every", o.curveEvery, 1, kMaxGames);
    const std::int64_t curveGames =
        o.curveGames.empty() ? 2000 : integerOption("--curve-games", o.curveGames, 0, kMaxGames);
    c.curveBlocks = (curveGames + c.players - 1) / c.players;
    if (const auto error = experiment::validate(c)) throw BadInput(*error);

    checkOutput("--model", o.model);
    checkOutput("--curve", o.curve);
    checkOutput("--plot", o.plot);
    r.modelPath = o.model;
    r.curvePath = o.curve;
    r.plotPath = o.plot;
    if (!o.resume.empty()) {
        r.resumed = readCheckpoint("--resume", o.resume, c, true);
        r.resumedFrom = o.resume;
        r.checkpointPath = o.checkpoint.empty() ? o.resume : o.checkpoint;
        if (!o.checkpoint.empty() && o.checkpoint != o.resume)
            readCheckpoint("--checkpoint", o.checkpoint, c, false);
    } else if (!o.checkpoint.empty()) {
        // A checkpoint of this very run is continued; anything else there is kept.
        r.resumed = readCheckpoint("--checkpoint", o.checkpoint, c, false);
        if (r.resumed) r.resumedFrom = o.checkpoint;
        r.checkpointPath = o.checkpoint;
    }
    checkOutput(o.resume.empty() ? "--checkpoint" : "--resume", r.checkpointPath);
    return r;
}

std::string curveCsv(const experiment::TrainState& state) {
    std::string csv = "games,points,ci_low,ci_high\n";
    char line[160];
    for (const experiment::CurvePoint& p : state.curve) {
        std::snprintf(line, sizeof line, "%lld,%.6f,%.6f,%.6f\n", static_cast<long long>(p.games),
                      p.points.estimate, p.points.low, p.points.high);
        csv += line;
    }
    return csv;
}

}  // namespace

int trainMain(int argc, const char* const* argv) {
    CLI::App app{
        "tessarix-batch train: trains the learned player's model (net:FILE)\n"
        "by TD(lambda) on its own games, with a learning curve against a\n"
        "fixed field.",
        "tessarix-batch train"};
    app.get_formatter()->column_width(34);
    app.footer(kExamples);
    RawTrain raw;
    app.add_option("-n,--players", raw.players, "Number of players, 2..32 (default 4)")
        ->type_name("N");
    app.add_option("--seed", raw.seed,
                   "Seed, 0..2^64-1 (decimal or 0x...); drawn and\n"
                   "printed when not given\n  e.g. --seed 1")
        ->type_name("S");
    app.add_option("-j,--threads", raw.threads,
                   "Threads to play on, 1..1024 (default: all cores,\nhere " +
                       std::to_string(allCores()) + "); the model depends on it")
        ->type_name("T");
    app.add_option("--max-rounds", raw.maxRounds,
                   "Cut a game after R rounds (default 100000); a cut\n"
                   "training game is not learned from")
        ->type_name("R");
    app.add_flag("-q,--quiet", raw.quiet, "No progress line");
    app.add_option("--model", raw.model,
                   "Write the trained model here (required), whole, at\n"
                   "the end or after a stop\n  e.g. --model four.net")
        ->type_name("FILE");
    app.add_option("--games", raw.games, "Games to train (default 400000)")->type_name("G");
    app.add_option("--hidden", raw.hidden, "Hidden units of the network (default 32)")
        ->type_name("H");
    app.add_option("--batch", raw.batch, "Games per update (default 32)")->type_name("G");
    app.add_option("--rate", raw.rate,
                   "Adam's learning rate at the start (default 0.003);\n"
                   "it falls linearly to a tenth by the end")
        ->type_name("R");
    app.add_option("--lambda", raw.lambda, "TD(lambda)'s lambda, 0..1 (default 0.7)")
        ->type_name("L");
    app.add_option("--train-against", raw.against,
                   "A field to train against besides self-play, random\n"
                   "or six weights; repeat for more (default: the tuned\n"
                   "weights 248,681,553,546,418,571, and random)")
        ->type_name("SPEC")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--curve-field", raw.curveField,
                   "The learning curve's opponents, every other seat\n"
                   "(default the tuned weights 248,681,553,546,418,571)")
        ->type_name("SPEC");
    app.add_option("--curve-every", raw.curveEvery,
                   "Games between two points of the curve (default a\ntenth of --games)")
        ->type_name("G");
    app.add_option("--curve-games", raw.curveGames,
                   "Games per curve point, in whole blocks of N, seats\n"
                   "rotated (default 2000; 0: no curve)")
        ->type_name("G");
    app.add_option("--curve", raw.curve,
                   "Write the learning curve (games trained, points per\n"
                   "game, 95% CI) as CSV\n  e.g. --curve curve.csv")
        ->type_name("FILE");
    app.add_option("--plot", raw.plot, "Draw the learning curve as PNG\n  e.g. --plot curve.png")
        ->type_name("FILE");
    app.add_option("--checkpoint", raw.checkpoint,
                   "Write the training state at every curve point and at\n"
                   "a stop; a checkpoint of this same run found there is\n"
                   "continued\n  e.g. --checkpoint train.ckpt")
        ->type_name("FILE");
    app.add_option("--resume", raw.resume,
                   "Continue from this checkpoint (the same options as the\n"
                   "run that wrote it); ends as the uninterrupted run would")
        ->type_name("FILE");

    TrainRequest request;
    if (const auto status = parseSubcommand(app, argc, argv, [&] { request = buildRequest(raw); }))
        return *status;

    const experiment::TrainConfig& c = request.config;
    std::fprintf(stderr,
                 "tessarix-batch train: %d players, %lld games in batches of %lld, %d hidden "
                 "units, seed %llu%s, %d threads\n",
                 c.players, static_cast<long long>(c.games), static_cast<long long>(c.batchGames),
                 c.hidden, static_cast<unsigned long long>(c.seed),
                 request.seedDrawn ? " (drawn)" : "", request.threads);
    if (request.resumed)
        std::fprintf(stderr, "tessarix-batch train: continuing from %s, %lld games done\n",
                     request.resumedFrom.c_str(),
                     static_cast<long long>(request.resumed->gamesDone));

    experiment::catchStopSignals();
    experiment::TrainHooks hooks;
    hooks.threads = request.threads;
    hooks.cancel = experiment::stopRequested();
    const bool progress = !request.quiet && ::isatty(STDERR_FILENO);
    bool checkpointFailed = false;
    const auto saveCheckpoint = [&](const experiment::TrainState& s) {
        if (request.checkpointPath.empty() || checkpointFailed) return;
        if (!storage::writeFileAtomically(request.checkpointPath,
                                          experiment::trainCheckpointBytes(c, s))) {
            std::fprintf(stderr, "\ntessarix-batch train: cannot write the checkpoint %s\n",
                         request.checkpointPath.c_str());
            checkpointFailed = true;
        }
    };
    hooks.onBatch = [&](const experiment::TrainState& s) {
        if (progress) {
            std::fprintf(stderr, "\r%lld / %lld games   ", static_cast<long long>(s.gamesDone),
                         static_cast<long long>(c.games));
            std::fflush(stderr);
        }
        if (!s.curve.empty() && s.curve.back().games == s.gamesDone) saveCheckpoint(s);
    };
    hooks.onCurvePoint = [&](const experiment::CurvePoint& p) {
        if (request.quiet) return;
        std::fprintf(stderr, "%safter %lld games: %s points a game against the curve field\n",
                     progress ? "\r\033[K" : "", static_cast<long long>(p.games),
                     intervalText(p.points, false).c_str());
    };
    const experiment::TrainResult result = experiment::train(
        c, request.resumed ? *request.resumed : experiment::initialTrainState(c), hooks);
    if (progress) std::fputs("\r\033[K", stderr);
    const experiment::TrainState& s = result.state;
    if (result.cancelled) saveCheckpoint(s);

    bool written = true;
    if (!experiment::writeModelFile(request.modelPath, experiment::modelOf(c, s))) {
        std::fprintf(stderr, "tessarix-batch train: cannot write the model %s\n",
                     request.modelPath.c_str());
        written = false;
    }
    written = writeOutput("tessarix-batch train", request.curvePath, curveCsv(s)) && written;
    if (!request.plotPath.empty()) {
        const std::string title = std::string(result.cancelled ? "PARTIAL " : "") +
                                  "train: " + std::to_string(c.players) + " players, " +
                                  std::to_string(s.gamesDone) + " games, seed " +
                                  std::to_string(c.seed) + ", against " +
                                  std::to_string(c.players - 1) + " x " + c.curveField.name;
        const ChartSession session;
        if (!writeChartPng(request.plotPath, curveChart(s.curve, (c.players - 1) / 2.0, title))) {
            std::fprintf(stderr, "tessarix-batch train: cannot write %s\n",
                         request.plotPath.c_str());
            written = false;
        }
    }
    std::string out;
    if (result.cancelled)
        out += "PARTIAL: training was stopped; the model holds the last whole batch\n";
    out += "Trained " + std::to_string(s.gamesDone) + " games; model written to " +
           request.modelPath + "\n";
    if (!s.curve.empty())
        out += "Points per game against the curve field after " +
               std::to_string(s.curve.back().games) +
               " games: " + intervalText(s.curve.back().points, false) + "\n";
    if (result.cancelled)
        out += request.checkpointPath.empty()
                   ? "Training with --checkpoint FILE can be continued after a stop.\n"
                   : "To continue: the same options with --resume " + request.checkpointPath + "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    // 128 + the signal, as every command stops: 130 for Ctrl-C, 143 for a termination request.
    if (result.cancelled)
        return 128 + (experiment::stopSignal() != 0 ? experiment::stopSignal() : SIGINT);
    return written && !checkpointFailed ? 0 : 1;
}

}  // namespace cli
