// tessarix-batch tune: searches the six weights that score most against a field, checks
// the result on fresh games, and hands it on (one line, a trace, a plot, a settings file).

#include <chrono>
#include <cstdio>

#include "cli/context/checkpoint_options.h"
#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/field_options.h"
#include "cli/context/option_values.h"
#include "cli/context/settings_slot.h"
#include "cli/context/wording.h"
#include "cli/reports/chart.h"
#include "cli/reports/csv_text.h"
#include "cli/reports/report_json.h"
#include "cli/reports/tune_plot.h"
#include "experiment/optimise/tuner.h"
#include "experiment/players/strategy_text.h"
#include "experiment/tune/tune_checkpoint.h"
#include "storage/atomic_file.h"
#include "storage/write_error.h"

namespace cli {

namespace {

// Searches for six strategy weights that score well against a field of opponents, from option
// parsing to the saved result. prepare() turns the raw option strings into config_ and has to run
// before plan() and execute(), which read that config. execute() gives experiment::tune hooks for
// progress, replayed evaluations and checkpoint growth, then turns the single result into a CSV
// trace, a plot, a text report, JSON and a settings file. The report, the JSON and the settings
// file each ask experiment::handedOn which weights to pass on, so the three agree.
constexpr std::int64_t kDefaultBudget = 200'000;
constexpr std::int64_t kDefaultEvalGames = 1000;
constexpr std::int64_t kDefaultValidate = 40'000;

const char* const kExamples =
    R"(The weights: Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist, whole numbers 0..1000.
The search maximises the tuned strategy's points per game; every iteration plays its
candidates on the same seeds, and the validation on seeds the search never saw.

Examples:
  Three random opponents, seats rotated, 200 000 games, a trace and a checkpoint:
    tessarix-batch tune --players 4 --budget 200000 --seed 1 --trace trace.csv \
        --checkpoint tune.ckpt
  Continue it after an interruption (the same options; the result is the same):
    tessarix-batch tune --players 4 --budget 200000 --seed 1 --trace trace.csv \
        --resume tune.ckpt)";

// Rounds up to whole blocks: with blocks of 24, 1000 games give (1000 + 23) / 24 = 42 blocks,
// which is 1008 games. Zero games give zero blocks, which is how --validate 0 turns the validation
// off. blockSize must be positive.
std::int64_t blocksFor(std::int64_t games, std::int32_t blockSize) {
    return (games + blockSize - 1) / blockSize;
}

// An empty text means the option was not given, so the fallback stands. prepare() passes the
// config's own current value as the fallback and thereby keeps the defaults that TuneConfig starts
// with.
experiment::Weights weightsFrom(const std::string& option, const std::string& text,
                                const experiment::Weights& fallback) {
    return text.empty() ? fallback : experiment::weightsOf(weightsOption(option, text));
}

std::string weightsLine(const experiment::Weights& w) {
    return experiment::strategyText(experiment::valuesOf(w));
}

// Options stay strings in raw_ until prepare() reads them, so an option left out can be told from
// one given with its default value.
class TuneCommand final : public Command {
public:
    std::string name() const override { return "tune"; }
    std::string summary() const override {
        return "searches the six weights of one strategy that score\n"
               "most points per game against a field, then checks them\n"
               "against the starting weights on games the search never saw.";
    }
    SharedDefaults sharedDefaults() const override { return {4, true, ""}; }
    // Reads raw_ instead of plotPath_, so the answer is right once the options are parsed, even
    // before prepare() has run.
    bool drawsCharts() const override { return !raw_.plot.empty(); }

    // CLI11 writes the parsed text straight into raw_, so this object must outlive the parse.
    // Because the targets are strings, number and range checks wait for prepare(). The defaults
    // quoted in the help texts are plain words: change them together with the constants and the
    // TuneConfig defaults.
    void declare(CLI::App& app) override {
        declareOpponents(app, raw_.opponents);
        app.add_option("--method", raw_.method,
                       "Optimiser: bobyqa (default; NLopt, on common seeds\nwith restarts), "
                       "cmaes (pagmo2), spsa\n  e.g. --method cmaes")
            ->type_name("M");
        app.add_option("--budget", raw_.budget,
                       "Games the search may play (default 200000)\n  e.g. --budget 1000000")
            ->type_name("G");
        app.add_option("--eval-games", raw_.evalGames,
                       "Games per evaluation of a candidate, rounded up to\n"
                       "whole blocks (default 1000)\n  e.g. --eval-games 2000")
            ->type_name("G");
        app.add_option("--start", raw_.start,
                       "Weights to start from (default 500 each)\n"
                       "  e.g. --start 500,1000,200,800,60,600")
            ->type_name("W");
        app.add_option("--lower", raw_.lower,
                       "Lower bounds of the weights (default 0 each)\n  e.g. --lower 0,0,0,0,0,100")
            ->type_name("W");
        app.add_option("--upper", raw_.upper,
                       "Upper bounds of the weights (default 1000 each)\n  e.g. --upper "
                       "1000,1000,1000,1000,1000,900")
            ->type_name("W");
        app.add_option("--validate", raw_.validate,
                       "Games of the final check, for the result and the start\n"
                       "each, on fresh seeds (default 40000; 0: none)\n  e.g. --validate 100000")
            ->type_name("G");
        app.add_option("--trace", raw_.trace,
                       "Write iteration, games, estimate, best so far and the\n"
                       "weights as CSV\n  e.g. --trace trace.csv")
            ->type_name("FILE");
        app.add_option("--plot", raw_.plot,
                       "Draw the estimate and the best so far against the\n"
                       "games used, with the validation marked, as PNG\n"
                       "  e.g. --plot search.png")
            ->type_name("FILE");
        app.add_option("--write-settings", raw_.writeSettings,
                       "Write the tuned weights into the window's settings\n"
                       "file as player P's strategy (with --slot); the\n"
                       "file's other lines stay as they are\n"
                       "  e.g. --write-settings tessarix.ini --slot 1")
            ->type_name("FILE");
        app.add_option("--slot", raw_.slot,
                       "The player 1..32 that --write-settings sets\n  e.g. --slot 2")
            ->type_name("P");
        declareCheckpointOptions(app, raw_.state, "the search's state after every iteration");
        app.footer(std::string(kExamples) + "\n" + experiment::strategyForms());
    }

    void prepare(Context& context) override;
    // The game counts shown are the rounded ones, taken from config_ and not from the options.
    // With blocks of 24, the default 40000 validation games become 1667 blocks and are announced
    // as 40008.
    std::string plan(const Context& context) const override {
        const experiment::TuneConfig& c = config_;
        return c.method + " over the six weights, at most " +
               counted(c.maxEvaluations(), "evaluation", "evaluations") + " of " +
               counted(c.gamesPerEvaluation(), "game", "games") + " (a budget of " +
               counted(c.budget, "game", "games") + "), then " +
               counted(c.validateBlocks * c.field.blockSize(), "game", "games") +
               " each to validate the result and the start\n" + std::to_string(c.field.players) +
               " players, " + (c.field.rotate ? "seats rotated" : "seats fixed") + ", " +
               seedText(context.shared(), c.seed) + "\n";
    }
    int execute(Context& context) override;

private:
    // An empty string stands for "not given". The method is the exception: it carries its default
    // here and goes to experiment::validate unchanged.
    struct Raw {
        std::vector<std::string> opponents;
        std::string method = "bobyqa", budget, evalGames, validate, start, lower, upper;
        std::string trace, plot, writeSettings, slot;
        CheckpointOptions state;
    } raw_;
    experiment::TuneConfig config_;
    // An empty path means that output was not asked for; execute() tests for this before writing
    // each file.
    std::string tracePath_, plotPath_, settingsPath_;
    CheckpointFile checkpoint_;
    // Stays 0 unless --write-settings and --slot are both given; real slots start at 1.
    int slot_ = 0;
    // Evaluations taken over from a checkpoint. It is filled by the callback in prepare() and
    // handed to the search in execute(); empty means a search from the beginning.
    std::vector<experiment::Evaluation> replay_;

    std::string report(const experiment::TuneResult& result) const;
    std::string json(const Context& context, const experiment::TuneResult& result,
                     double seconds) const;
};

// The order matters: the field comes first because its block size converts games into blocks, the
// config is validated before any output is registered, and the checkpoint comes last because its
// contents are parsed against the finished config.
void TuneCommand::prepare(Context& context) {
    const Shared& shared = context.shared();
    experiment::TuneConfig& c = config_;
    c.field = buildField(shared, raw_.opponents);
    c.seed = shared.seed;
    c.method = raw_.method;
    c.start = weightsFrom("--start", raw_.start, c.start);
    c.lower = weightsFrom("--lower", raw_.lower, c.lower);
    c.upper = weightsFrom("--upper", raw_.upper, c.upper);
    c.budget =
        raw_.budget.empty() ? kDefaultBudget : integerOption("--budget", raw_.budget, 1, kMaxGames);
    const std::int32_t size = c.field.blockSize();
    c.evalBlocks = blocksFor(raw_.evalGames.empty()
                                 ? kDefaultEvalGames
                                 : integerOption("--eval-games", raw_.evalGames, 1, kMaxGames),
                             size);
    // Unlike the budget and the evaluation size, this accepts 0, which leaves validateBlocks at 0
    // and skips the final check.
    c.validateBlocks =
        blocksFor(raw_.validate.empty() ? kDefaultValidate
                                        : integerOption("--validate", raw_.validate, 0, kMaxGames),
                  size);
    if (const auto error = experiment::validate(c)) {
        const std::string what = *error;
        // The option to blame is found from the first words of the validation message, so the
        // wording in experiment::validate and these prefixes must change together. A message
        // starting with "a budget" is reported under --budget; one that matches no prefix falls
        // through to --lower/--upper.
        const char* option = what.starts_with("unknown method") ? "--method"
                             : what.starts_with("a budget")     ? "--budget"
                             : what.starts_with("start")        ? "--start"
                                                                : "--lower/--upper";
        throw BadInput(std::string(option) + ": " + what);
    }

    OutputFiles& files = context.outputs();
    if (!raw_.trace.empty()) files.addOutput("--trace", raw_.trace, OutputKind::Whole);
    if (!raw_.plot.empty()) {
        // Refused here, so that a build without charts stops before any games are played and not
        // after the whole search.
        if (!chartsAvailable())
            throw BadInput("--plot: this build draws no charts (built with TESSARIX_CHARTS=OFF)");
        files.addOutput("--plot", raw_.plot, OutputKind::Whole);
    }
    tracePath_ = raw_.trace;
    plotPath_ = raw_.plot;
    // Either option alone is an error, and the message names the one that was given: with --slot
    // empty it starts with --write-settings.
    if (!raw_.writeSettings.empty() || !raw_.slot.empty()) {
        if (raw_.writeSettings.empty() || raw_.slot.empty())
            throw BadInput(std::string(raw_.slot.empty() ? "--write-settings" : "--slot") +
                           ": --write-settings FILE and --slot P go together");
        slot_ = static_cast<int>(integerOption("--slot", raw_.slot, 1, engine::kMaxPlayers));
        // Checks the settings file up front, since it is written only after the search has ended
        // and a long run would otherwise finish before the problem showed.
        if (const std::string problem = settingsFileProblem(raw_.writeSettings); !problem.empty())
            throw BadInput("--write-settings: " + raw_.writeSettings + ": " + problem);
        files.addOutput("--write-settings", raw_.writeSettings, OutputKind::Whole);
        settingsPath_ = raw_.writeSettings;
    }
    // The first callback sets both c.seed and c.field.seed, because the config and its field each
    // hold a copy and the search and the field must use the same seed. The second one parses
    // against c, so every other setting has to be final by now.
    checkpoint_.plan(
        context, raw_.state, experiment::kTuneCheckpoint,
        [&](std::uint64_t seed) { c.seed = c.field.seed = seed; },
        [&](std::string_view bytes, bool keep) {
            experiment::ParsedCheckpoint parsed = experiment::parseCheckpoint(bytes, c);
            // With keep false the bytes are only checked and replay_ is left alone. The parse
            // error is returned either way, for checkpoint_ to deal with.
            if (parsed.answered && keep) replay_ = *std::move(parsed.answered);
            return parsed.error;
        });
}

// The six weight columns must stay in the order of the header names. They hold row.current, the
// weights of that row, which need not be the ones behind the "best" figure beside them. An empty
// trace yields the header alone.
std::string traceCsv(const experiment::TuneResult& result) {
    std::string out =
        "iteration,games,estimate,best,Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist\n";
    for (const experiment::TraceRow& row : result.trace) {
        const auto& w = row.current;
        out +=
            csv::row({csv::whole(row.iteration), csv::whole(row.games), csv::measured(row.estimate),
                      csv::measured(row.best), csv::whole(w[0]), csv::whole(w[1]), csv::whole(w[2]),
                      csv::whole(w[3]), csv::whole(w[4]), csv::whole(w[5])});
    }
    return out;
}

std::string TuneCommand::report(const experiment::TuneResult& result) const {
    const experiment::TuneConfig& c = config_;
    const std::int32_t size = c.field.blockSize();
    std::string out;
    char line[512];
    if (result.cancelled) out += "PARTIAL: the search was stopped; no validation was played\n";
    out += "Search: " + counted(result.evaluations, "evaluation", "evaluations") + " (" +
           std::to_string(result.replayed) + " from the checkpoint), " +
           counted(result.gamesUsed, "game", "games") + ", " +
           counted(static_cast<std::int64_t>(result.trace.size()), "iteration", "iterations") +
           "\n";
    // No validation blocks means it was switched off or the run stopped first; the whole section
    // is then left out.
    const experiment::PairedBlocks& v = result.validation;
    if (v.blocks > 0) {
        // counted() returns a temporary string; its c_str() stays valid here because the temporary
        // lives until the end of this full statement.
        std::snprintf(line, sizeof line,
                      "Validation on %lld fresh games each (%s of %d%s), points per game "
                      "with 95%% CI:\n",
                      static_cast<long long>(v.blocks * size),
                      counted(v.blocks, "block", "blocks").c_str(), size,
                      v.cutBlocks ? ", blocks with cut games left out" : "");
        out += line;
        out += "  tuned   " + weightsLine(result.best) + "   " +
               intervalText(experiment::meanOfA(v, c.field), false) + "\n";
        out += "  start   " + weightsLine(result.start) + "   " +
               intervalText(experiment::meanOfB(v, c.field), false) + "\n";
        // The difference has its own interval, computed block by block from the pairs. It can't be
        // derived from the two intervals printed above it.
        out += "  tuned - start   " + intervalText(experiment::meanDifference(v, c.field), true) +
               "   (paired by block)\n";
    }
    // A stopped search returns early and hands nothing on; it shows the last trace row's best as
    // unvalidated. The trace is empty if the stop came before the first iteration, and back() must
    // not be called then.
    if (result.cancelled) {
        if (!result.trace.empty())
            out += "Best so far (not validated), estimate " +
                   std::to_string(result.trace.back().best) + ":\n" +
                   weightsLine(result.trace.back().bestWeights) + "\n";
        out += checkpoint_.advice("A search", c.seed);
        return out;
    }
    // The weights printed last may be the start and not result.best: when validation does not show
    // the tuned ones to be better, handedOn falls back to the start, and the text says so.
    const experiment::HandedOn handed = experiment::handedOn(result, c.field);
    if (handed.support == experiment::Support::NotBetter)
        out +=
            "The tuned weights are not better than the start on the validation games (the "
            "interval of tuned - start reaches 0): the start is handed on.\n";
    else if (handed.support == experiment::Support::NotValidated)
        out += "Not validated (--validate 0): the tuned weights are handed on unchecked.\n";
    out += "Best weights:\n" + weightsLine(handed.weights) + "\n";
    return out;
}

std::string TuneCommand::json(const Context& context, const experiment::TuneResult& r,
                              double seconds) const {
    const experiment::TuneConfig& c = config_;
    const std::int32_t size = c.field.blockSize();
    Json trace = Json::array();
    for (const experiment::TraceRow& row : r.trace)
        trace.push_back({{"iteration", row.iteration},
                         {"games", row.games},
                         {"estimate", row.estimate},
                         {"best", row.best},
                         {"weights", weightsLine(row.current)}});
    JsonHead head{name(), context.arguments(), context.threads(), context.processes()};
    head.partial = r.cancelled;
    // seed_drawn is true only if the seed was drawn and then not replaced by the checkpoint's. A
    // resumed run that took over the stored seed therefore reports false.
    head.config = {{"players", c.field.players},
                   {"scoring", c.field.placement ? "placement" : "win"},
                   {"rotate", c.field.rotate},
                   {"method", c.method},
                   {"budget", c.budget},
                   {"games_per_evaluation", c.gamesPerEvaluation()},
                   {"validate_games", c.validateBlocks * size},
                   {"seed", c.seed},
                   {"seed_drawn", context.shared().seedDrawn && !checkpoint_.seedTaken()},
                   {"start", weightsLine(c.start)}};
    head.seconds = seconds;
    // After a stop, "best" and "handed_on" are null, so a reader can't mistake a partial result
    // for a final one; the trace is still there. In a full run the two differ when the start is
    // handed on.
    Json fields{
        {"evaluations", r.evaluations},
        {"replayed", r.replayed},
        {"games_used", r.gamesUsed},
        {"best", r.cancelled ? Json(nullptr) : Json(weightsLine(r.best))},
        {"handed_on",
         r.cancelled ? Json(nullptr) : Json(weightsLine(experiment::handedOn(r, c.field).weights))},
        {"trace", trace}};
    // The key is absent, not null, when no validation blocks were played.
    if (r.validation.blocks > 0)
        fields["validation"] = {
            {"games_each", r.validation.blocks * size},
            {"tuned", estimateJson(experiment::meanOfA(r.validation, c.field))},
            {"start", estimateJson(experiment::meanOfB(r.validation, c.field))},
            {"difference", estimateJson(experiment::meanDifference(r.validation, c.field))}};
    return jsonText(jsonDocument(head, fields));
}

// Sets up the hooks, runs the search, then writes the outputs in turn. A file that can't be
// written does not stop the later ones; it is remembered and passed to finish() at the end.
int TuneCommand::execute(Context& context) {
    const experiment::TuneConfig& c = config_;
    warnAboutModels(context, c.field.strategies, c.field.players);
    char head[512];
    std::snprintf(head, sizeof head,
                  "tune: %d players, %s scoring, %s, method %s, budget %lld games (%lld "
                  "evaluations of %lld games), seed %llu%s, on %s",
                  c.field.players, c.field.placement ? "placement" : "win",
                  c.field.rotate ? "seats rotated" : "seats fixed", c.method.c_str(),
                  static_cast<long long>(c.budget), static_cast<long long>(c.maxEvaluations()),
                  static_cast<long long>(c.gamesPerEvaluation()),
                  static_cast<unsigned long long>(c.seed),
                  checkpoint_.seedTaken()      ? " (the checkpoint's)"
                  : context.shared().seedDrawn ? " (drawn)"
                                               : "",
                  context.workers().c_str());
    context.note(head);
    if (!replay_.empty())
        context.note("continuing from " + checkpoint_.resumedFrom() + ", " +
                     std::to_string(replay_.size()) + " evaluations done");

    experiment::TuneHooks hooks;
    hooks.play = context.playOptions();
    hooks.replay = replay_;
    ProgressDisplay& progress = context.progress();
    // Validation counts twice, once for the result and once for the start. With blocks of 24 and
    // the defaults, the total is 200000 + 2 * 40008 = 280016 games.
    progress.plan(c.budget + c.validateBlocks * c.field.blockSize() * 2);
    // Games used up to the last finished iteration, the base to which running counts are added:
    // after 4000 games, a running count of 500 shows as 4500. The hooks capture it by reference,
    // which holds because tune() runs within this function.
    std::int64_t gamesBefore = 0;
    if (progress.on())
        hooks.play.progress = [&](std::int64_t done) { progress.show(gamesBefore + done); };
    hooks.onIteration = [&](const experiment::TraceRow& row) {
        gamesBefore = row.games;
        char figure[96];
        std::snprintf(figure, sizeof figure, "iteration %lld  best %.4f",
                      static_cast<long long>(row.iteration), row.best);
        progress.show(row.games, figure);
    };
    // Lives outside the hook so that the same object takes every update during the search.
    experiment::TuneCheckpoint growing(c);
    bool toldCut = false;
    hooks.onCheckpoint = [&](const std::vector<experiment::Evaluation>& answered) {
        // Evaluations whose every game was cut value nothing: the search would wander.
        std::int64_t played = 0;
        // Starts false for an empty list, so nothing is warned about before the first evaluation.
        // The loop can only turn it from true to false: a single evaluation with a counted game,
        // or with no games played, is enough.
        bool allCut = !answered.empty();
        for (const experiment::Evaluation& e : answered) {
            played += e.gamesPlayed;
            allCut = allCut && e.gamesCounted == 0 && e.gamesPlayed > 0;
        }
        // The hook is called repeatedly, so the flag limits this to one warning per run. The
        // warning takes blocks, hence the division: 2016 games played in blocks of 24 are 84
        // blocks.
        if (allCut && !toldCut) {
            toldCut = true;
            context.warn(
                allCutWarning(played / c.field.blockSize(), c.field.maxRounds, c.field.players));
        }
        if (!checkpoint_.path().empty()) checkpoint_.grow(growing.update(answered));
    };

    experiment::TuneResult result;
    const auto start = std::chrono::steady_clock::now();
    // A mismatch means the stored evaluations don't fit this search. It becomes an input error
    // under the option that named the file: --resume if given, otherwise --checkpoint. The throw
    // comes before the trace, plot, report and settings file are written.
    try {
        result = experiment::tune(c, context.player(), hooks);
    } catch (const experiment::ReplayMismatch& e) {
        throw BadInput(std::string(raw_.state.resume.empty() ? "--checkpoint" : "--resume") + ": " +
                       checkpoint_.resumedFrom() + " is not used: " + e.what());
    }
    // Taken before the outputs are written, so the reported time covers the search and validation
    // but not the drawing or saving of files.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.clear();
    // Covers a stop after the search proper: validation was wanted, yet no blocks came back and
    // the result isn't marked as cancelled. Marking it here makes the report say PARTIAL and keeps
    // the weights out of the settings file.
    if (result.validation.blocks == 0 && c.validateBlocks > 0 && !result.cancelled)
        result.cancelled = context.stopped();

    bool written = true;
    // The write stands to the left of && so that it runs even after an earlier failure; swapped
    // round, a false "written" would skip it. The JSON write below relies on the same order.
    if (!tracePath_.empty())
        written = context.outputs().writeWhole(tracePath_, traceCsv(result)) && written;
    if (!plotPath_.empty()) {
        const std::string title = std::string(result.cancelled ? "PARTIAL " : "") + "tune " +
                                  c.method + ": " + std::to_string(c.field.players) + " players, " +
                                  std::to_string(result.gamesUsed) + " games, seed " +
                                  std::to_string(c.seed);
        if (const storage::WriteOutcome plot =
                writeChartPng(plotPath_, tuneChart(result, c.field, title));
            !plot) {
            context.warn("cannot write " + plotPath_ + ": " + plot.failure);
            written = false;
        }
    }
    // Printed even if the trace or plot failed, so the result of a long search is not lost with a
    // file.
    std::fputs(report(result).c_str(), stdout);
    std::fflush(stdout);
    if (!context.shared().jsonPath.empty())
        written = context.outputs().writeWhole(context.shared().jsonPath,
                                               json(context, result, seconds)) &&
                  written;
    // A stopped search leaves the settings file untouched. A full one writes what handedOn
    // chooses, the same weights the report ends with, which may be the start.
    if (!settingsPath_.empty() && !result.cancelled) {
        try {
            writePlayerWeights(settingsPath_, slot_,
                               experiment::valuesOf(experiment::handedOn(result, c.field).weights));
        } catch (const storage::WriteError& e) {
            context.warn("--write-settings: " + e.english());
            written = false;
        }
    }
    // A checkpoint that could not be saved counts as a failed write, even when all the other
    // outputs succeeded.
    return context.finish(written && !checkpoint_.failed(), result.cancelled);
}

// The initialiser registers the command during static initialisation, so no other code has to name
// TuneCommand and the class can stay in this unnamed namespace. The constant itself is just the
// means of running that call.
const bool registered =
    registerCommand(20, [] { return std::unique_ptr<Command>(new TuneCommand); });

}  // namespace

}  // namespace cli
