// tessarix-batch train: trains the learned player's model (net:FILE) on its own games and
// draws its learning curve against a fixed field. Under mpirun every process trains
// alongside (see experiment/training/team_training.h): rank 0 reads the options, writes
// every file and the checkpoint, and the others play their share of each batch.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cli/context/checkpoint_options.h"
#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/field_options.h"
#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "cli/reports/chart.h"
#include "cli/reports/csv_text.h"
#include "cli/reports/report_json.h"
#include "cli/reports/tune_plot.h"
#include "experiment/players/strategy_text.h"
#include "experiment/training/team_training.h"
#include "experiment/training/value_training.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

// Trains a model and reports its learning curve. prepare() turns the option texts into a checked
// configuration and, on a resume, a saved state; execute() starts from that state or a fresh one
// and runs the training inside together(), so that the other processes of a job can take part.
// Hooks called during training show progress, tell the curve points and save checkpoints.
// Afterwards one result feeds the model file, the CSV, the chart, the JSON and the closing text,
// also when training was stopped early.
constexpr std::int64_t kDefaultGames = 400'000;
// 2 to the power 40, far enough below the 64-bit limit that sums which round up, such as games +
// batchGames - 1 in plan(), cannot overflow.
constexpr std::int64_t kMaxTrainGames = std::int64_t{1} << 40;
// Serves both sharedDefaults() and the fallback in prepare(), so the default announced and the one
// used stay the same.
constexpr std::int64_t kTrainMaxRounds = 100'000;
// Default for the curve field and for one of the two training fields. The help texts in declare()
// spell these weights out, so they must change along with it.
constexpr const char* kTuned = "248,681,553,546,418,571";

const char* const kExamples =
    R"(The model values a position for the player who has just moved: its expected share of
the points. It learns by TD(lambda) from its own games: half of them in self-play, the
others in one seat against each --train-against field in turn. The learning curve
plays it against --curve-field in the other seats, on seeds training never plays.
Opponents may be of any kind (random, six weights, net:FILE, search:..., ext:...).
The same options and seed give the same model, byte for byte, on any number of threads
and of processes (started by mpirun or srun, each process on -j threads).

Examples:
  400 000 games, a curve point every 25 000 games (of 2 000 games each):
    tessarix-batch train --players 4 --games 400000 --seed 1 -j 2 \
        --model four.net --curve-every 25000 --curve-games 2000 \
        --curve curve.csv --plot curve.png --checkpoint train.ckpt
  Continue it after a stop (the same options; the result is the same):
    ... the same options with --resume train.ckpt
  Play it:
    tessarix-batch match --candidate net:four.net \
        --baseline 248,681,553,546,418,571 --opponent 248,681,553,546,418,571 \
        --opponent 248,681,553,546,418,571

After a stop the model of the last whole batch is written, and said to be partial.)";

// Names the strategy by the text it was given as, so that plan() and the chart title show the
// curve field in the user's own words.
experiment::Strategy namedStrategy(const std::string& option, const std::string& text) {
    experiment::Strategy s = strategyOption(option, text);
    s.name = text;
    return s;
}

// One row a curve point, in the column order of the header. Without a curve the file still gets
// its header line.
std::string curveCsv(const experiment::TrainState& state) {
    std::string out = "games,points_per_game,points_per_game_low,points_per_game_high\n";
    for (const experiment::CurvePoint& p : state.curve)
        out += csv::row({csv::whole(p.games), csv::measured(p.points.estimate),
                         csv::measured(p.points.low), csv::measured(p.points.high)});
    return out;
}

// declare() binds the option texts to raw_, prepare() fills config_, from_ and checkpoint_, and
// plan(), execute() and json() read them. json() takes the result as an argument, so nothing about
// a finished training is stored in the object.
class TrainCommand final : public Command {
public:
    std::string name() const override { return "train"; }
    std::string summary() const override {
        return "trains the learned player's model (net:FILE) by\n"
               "TD(lambda) on its own games, with a learning curve against a\n"
               "fixed field.";
    }
    SharedDefaults sharedDefaults() const override {
        SharedDefaults d;
        d.scoring = false;
        d.rotation = false;
        d.maxRounds = kTrainMaxRounds;
        d.cutNote = "a cut\ntraining game is not learned from";
        return d;
    }
    bool drawsCharts() const override { return !raw_.plot.empty(); }

    // Numbers are bound as strings too: an empty one means the option was left out, and prepare()
    // then puts in the default that the help text names.
    void declare(CLI::App& app) override {
        app.add_option("--model", raw_.model,
                       "Write the trained model here (required), whole, at\n"
                       "the end or after a stop\n  e.g. --model four.net")
            ->type_name("FILE");
        app.add_option("--games", raw_.games,
                       "Games to train (default 400000)\n  e.g. --games 2000")
            ->type_name("G");
        app.add_option("--hidden", raw_.hidden,
                       "Hidden units of the network (default 32)\n  e.g. --hidden 16")
            ->type_name("H");
        app.add_option("--batch", raw_.batch, "Games per update (default 32)\n  e.g. --batch 64")
            ->type_name("G");
        app.add_option("--rate", raw_.rate,
                       "Adam's learning rate at the start (default 0.003);\n"
                       "it falls linearly to a tenth by the end\n  e.g. --rate 0.001")
            ->type_name("R");
        app.add_option("--lambda", raw_.lambda,
                       "TD(lambda)'s lambda, 0..1 (default 0.7)\n  e.g. --lambda 0.9")
            ->type_name("L");
        app.add_option("--train-against", raw_.against,
                       "A field to train against besides self-play, a\n"
                       "strategy of any kind; repeat for more (default: the\n"
                       "tuned weights 248,681,553,546,418,571, and random)\n"
                       "  e.g. --train-against net:models/four-players.net")
            ->type_name("SPEC")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_option("--curve-field", raw_.curveField,
                       "The learning curve's opponents, every other seat, of\n"
                       "any kind (default the tuned weights\n"
                       "248,681,553,546,418,571)\n"
                       "  e.g. --curve-field random")
            ->type_name("SPEC");
        app.add_option("--curve-every", raw_.curveEvery,
                       "Games between two points of the curve (default a\n"
                       "tenth of --games)\n  e.g. --curve-every 25000")
            ->type_name("G");
        app.add_option("--curve-games", raw_.curveGames,
                       "Games per curve point, in whole blocks of N, seats\n"
                       "rotated (default 2000; 0: no curve)\n  e.g. --curve-games 4000")
            ->type_name("G");
        app.add_option("--curve", raw_.curve,
                       "Write the learning curve (games trained, points per\n"
                       "game, 95% CI) as CSV\n  e.g. --curve curve.csv")
            ->type_name("FILE");
        app.add_option("--plot", raw_.plot,
                       "Draw the learning curve as PNG\n  e.g. --plot curve.png")
            ->type_name("FILE");
        declareCheckpointOptions(app, raw_.state, "the training state");
        app.footer(kExamples);
    }

    void prepare(Context& context) override;
    std::string plan(const Context& context) const override {
        const experiment::TrainConfig& c = config_;
        // One point for each full curveEvery games and one more: 400 000 games at 25 000 give 17.
        // With no curve blocks the count is 0 and the division is not made.
        const std::int64_t points = c.curveBlocks > 0 ? c.games / c.curveEvery + 1 : 0;
        return counted(c.games, "game", "games") + " at tables of " + std::to_string(c.players) +
               " in batches of " + std::to_string(c.batchGames) + " (" +
               counted((c.games + c.batchGames - 1) / c.batchGames, "update", "updates") + "), " +
               counted(c.hidden, "hidden unit", "hidden units") + ", " +
               seedText(context.shared(), c.seed) + "\n" +
               (points > 0 ? "a learning curve of about " + counted(points, "point", "points") +
                                 " of " + counted(c.curveBlocks * c.players, "game", "games") +
                                 " against " + c.curveField.name + "\n"
                           : "no learning curve\n") +
               (from_ ? "continuing after " + counted(from_->gamesDone, "game", "games") + "\n"
                      : "") +
               "the model to " + raw_.model + "\n";
    }
    int execute(Context& context) override;

private:
    std::string json(const Context& context, const experiment::TrainResult& result,
                     bool modelWritten, double seconds) const;

    struct Raw {
        std::string model, games, hidden, batch, rate, lambda, curveField, curveEvery, curveGames;
        std::vector<std::string> against;
        std::string curve, plot;
        CheckpointOptions state;
    } raw_;
    experiment::TrainConfig config_;
    // Filled by the checkpoint callback in prepare() when a state is to be continued; when empty,
    // execute() starts from initialTrainState().
    std::optional<experiment::TrainState> from_;
    CheckpointFile checkpoint_;
};

// Fills the configuration before anything uses it: curveEvery depends on the games and curveBlocks
// on the players, and validate() sees the finished whole. The outputs and the checkpoint come
// after that, so a refused option throws BadInput before either is set up.
void TrainCommand::prepare(Context& context) {
    const Shared& shared = context.shared();
    experiment::TrainConfig& c = config_;
    c.players = shared.players.value_or(4);
    c.seed = shared.seed;
    c.maxRounds = shared.maxRounds.value_or(kTrainMaxRounds);
    if (raw_.model.empty()) throw BadInput("--model: the file the model goes to is required");
    c.games = raw_.games.empty() ? kDefaultGames
                                 : integerOption("--games", raw_.games, 1, kMaxTrainGames);
    c.hidden = static_cast<std::int32_t>(
        raw_.hidden.empty() ? 32
                            : integerOption("--hidden", raw_.hidden, 1, experiment::kMaxHidden));
    // At most 1 048 576 games a batch. A batch larger than --games is not refused at this line;
    // plan() then counts a single update.
    c.batchGames = raw_.batch.empty() ? 32 : integerOption("--batch", raw_.batch, 1, 1 << 20);
    c.learningRate = raw_.rate.empty() ? 0.003f : realOption("--rate", raw_.rate, 1e-7f, 1.0f);
    c.lambda = raw_.lambda.empty() ? 0.7f : realOption("--lambda", raw_.lambda, 0.0f, 1.0f);
    // The first --train-against replaces both defaults and is not added to them. The conditional
    // yields a temporary vector, a copy in the second case, which the range-for keeps alive for
    // the whole loop.
    for (const std::string& text :
         raw_.against.empty() ? std::vector<std::string>{kTuned, "random"} : raw_.against)
        c.opponents.push_back(namedStrategy("--train-against", text));
    c.curveField =
        namedStrategy("--curve-field", raw_.curveField.empty() ? kTuned : raw_.curveField);
    // Never below 1, since plan() divides by it: 5 games would otherwise give 5 / 10 = 0.
    c.curveEvery = raw_.curveEvery.empty()
                       ? std::max<std::int64_t>(1, c.games / 10)
                       : integerOption("--curve-every", raw_.curveEvery, 1, kMaxTrainGames);
    const std::int64_t curveGames =
        raw_.curveGames.empty()
            ? 2000
            : integerOption("--curve-games", raw_.curveGames, 0, kMaxTrainGames);
    // Rounds up to whole blocks of one game a seat: 2 000 games at 3 players are 667 blocks or 2
    // 001 games, at 4 players exactly 500 blocks. 0 stays 0 and means no curve.
    c.curveBlocks = (curveGames + c.players - 1) / c.players;
    if (const auto error = experiment::validate(c)) throw BadInput(*error);

    OutputFiles& files = context.outputs();
    files.addOutput("--model", raw_.model, OutputKind::Whole);
    if (!raw_.curve.empty()) files.addOutput("--curve", raw_.curve, OutputKind::Whole);
    if (!raw_.plot.empty()) files.addOutput("--plot", raw_.plot, OutputKind::Whole);
    // Needs c complete, because the saved bytes are parsed with it. The seed callback writes into
    // c directly, so later reports show the seed in use. Without keep the parsed state is thrown
    // away and just the error is returned.
    checkpoint_.plan(
        context, raw_.state, experiment::kTrainCheckpoint,
        [&](std::uint64_t seed) { c.seed = seed; },
        [&](std::string_view bytes, bool keep) {
            experiment::ParsedTrainCheckpoint parsed = experiment::parseTrainCheckpoint(bytes, c);
            if (parsed.state && keep) from_ = std::move(parsed.state);
            return parsed.error;
        });
}

// The float as it was given (0.003, not 0.003000000026077032).
double shortest(float value) {
    char text[32];
    // Without a precision to_chars writes the fewest digits that read back as the same float, so
    // 0.003f becomes 0.003. It adds no closing zero, hence the string built from the two pointers
    // below.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

// The configuration part records values as used, not as typed: curve_games is the count after
// rounding to whole blocks, and seed_drawn is false when the seed came from a checkpoint. games is
// the target and games_done what was reached, which differ after a stop.
std::string TrainCommand::json(const Context& context, const experiment::TrainResult& result,
                               bool modelWritten, double seconds) const {
    const experiment::TrainConfig& c = config_;
    JsonHead head{name(), context.arguments(), context.threads(), context.processes()};
    head.partial = result.cancelled;
    Json against = Json::array();
    for (const experiment::Strategy& o : c.opponents)
        against.push_back(experiment::strategyText(o));
    head.config = {{"players", c.players},
                   {"games", c.games},
                   {"hidden", c.hidden},
                   {"batch_games", c.batchGames},
                   {"rate", shortest(c.learningRate)},
                   {"lambda", shortest(c.lambda)},
                   {"seed", c.seed},
                   {"seed_drawn", context.shared().seedDrawn && !checkpoint_.seedTaken()},
                   {"train_against", against},
                   {"curve_field", experiment::strategyText(c.curveField)},
                   {"curve_every", c.curveEvery},
                   {"curve_games", c.curveBlocks * c.players},
                   {"max_rounds", c.maxRounds}};
    head.seconds = seconds;
    Json curve = Json::array();
    for (const experiment::CurvePoint& p : result.state.curve)
        curve.push_back({{"games", p.games}, {"points_per_game", estimateJson(p.points)}});
    return jsonText(jsonDocument(head, {{"model", raw_.model},
                                        {"model_written", modelWritten},
                                        {"games_done", result.state.gamesDone},
                                        {"curve", curve}}));
}

int TrainCommand::execute(Context& context) {
    const experiment::TrainConfig& c = config_;
    // 0 or less stands for all cores of this machine. The order for the other processes further
    // down carries the option itself, not this resolved number.
    const std::int32_t threads =
        context.shared().threads > 0 ? context.shared().threads : allCores();
    context.note(std::to_string(c.players) + " players, " + counted(c.games, "game", "games") +
                 " in batches of " + std::to_string(c.batchGames) + ", " +
                 counted(c.hidden, "hidden unit", "hidden units") + ", seed " +
                 std::to_string(c.seed) +
                 (checkpoint_.seedTaken()      ? " (the checkpoint's)"
                  : context.shared().seedDrawn ? " (drawn)"
                                               : "") +
                 ", " + context.workers());
    // A copy, so that the curve field is covered by the warnings about models without becoming a
    // training opponent in config_.
    std::vector<experiment::Strategy> others = c.opponents;
    others.push_back(c.curveField);
    warnAboutModels(context, others, c.players);
    if (from_)
        context.note("continuing from " + checkpoint_.resumedFrom() + ", " +
                     counted(from_->gamesDone, "game", "games") + " done");

    experiment::TrainHooks hooks;
    hooks.threads = threads;
    hooks.cancel = context.stop();
    ProgressDisplay& progress = context.progress();
    // Progress counts this run alone: with 100 000 of 400 000 games resumed, 300 000 are planned
    // and the hook subtracts the 100 000 from gamesDone.
    const std::int64_t startDone = from_ ? from_->gamesDone : 0;
    progress.plan(c.games - startDone);
    // Does nothing without a checkpoint path, so its callers need not test for one.
    const auto saveCheckpoint = [&](const experiment::TrainState& s) {
        if (!checkpoint_.path().empty()) checkpoint_.write(experiment::trainCheckpointText(c, s));
    };
    hooks.onBatch = [&](const experiment::TrainState& s) {
        progress.show(s.gamesDone - startDone);
        // Saves at the batches that end on a curve point, where the newest point carries the same
        // game count as the state. With --curve-games 0 no batch saves, and the checkpoint is
        // written only after a stop. The test for an empty curve must come first, as back() needs
        // an element.
        if (!s.curve.empty() && s.curve.back().games == s.gamesDone) saveCheckpoint(s);
    };
    hooks.onCurvePoint = [&](const experiment::CurvePoint& p) {
        context.note("after " + counted(p.games, "game", "games") + ": " +
                     intervalText(p.points, false) + " points a game against the curve field");
    };
    const auto start = std::chrono::steady_clock::now();
    // Every process of a job trains alongside; the hooks are this one's alone.
    std::optional<experiment::TrainResult> trained;
    // A copy of the resumed state, moved into train() below. The order must be built from it
    // before that move; with a single process there is nobody to send it to and it stays empty.
    experiment::TrainState from = from_ ? *from_ : experiment::initialTrainState(c);
    const std::string order = context.processes() > 1
                                  ? experiment::trainOrder(c, from, context.shared().threads)
                                  : std::string();
    // The team is lent for the length of this call, so hooks.team must not be used after it. The
    // result leaves the lambda through trained, which is an optional because it has no value until
    // train() returns.
    context.player().together(experiment::kTrainTask, order, [&](experiment::ProcessTeam& team) {
        hooks.team = &team;
        trained = experiment::train(c, std::move(from), hooks);
    });
    const experiment::TrainResult& result = *trained;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.clear();
    const experiment::TrainState& s = result.state;
    // A stop can fall between two curve points, so the state reached is saved here; otherwise a
    // resume would go back to the last point saved.
    if (result.cancelled) saveCheckpoint(s);

    // Written after a stop as well, from the state train() returned. A failure is warned of here
    // and does not end the command: the curve, the chart and the JSON are still written, and the
    // JSON records it as model_written.
    const storage::WriteOutcome model =
        experiment::writeModelFile(raw_.model, experiment::modelOf(c, s));
    const bool modelWritten = static_cast<bool>(model);
    if (!modelWritten) context.warn("cannot write the model " + raw_.model + ": " + model.failure);
    bool written = modelWritten;
    // The call stands before && written so that a failed model does not keep the curve from being
    // written; the same order is used for the JSON.
    if (!raw_.curve.empty())
        written = context.outputs().writeWhole(raw_.curve, curveCsv(s)) && written;
    if (!raw_.plot.empty()) {
        const std::string title = std::string(result.cancelled ? "PARTIAL " : "") +
                                  "train: " + std::to_string(c.players) + " players, " +
                                  std::to_string(s.gamesDone) + " games, seed " +
                                  std::to_string(c.seed) + ", against " +
                                  std::to_string(c.players - 1) + " x " + c.curveField.name;
        // The second argument is 1.5 for 4 players. Dividing by 2.0 matters, as integer division
        // would make it 1.
        if (const storage::WriteOutcome plot =
                writeChartPng(raw_.plot, curveChart(s.curve, (c.players - 1) / 2.0, title));
            !plot) {
            context.warn("cannot write " + raw_.plot + ": " + plot.failure);
            written = false;
        }
    }
    // Comes after the model because modelWritten is part of the document; the time in it was taken
    // right after training and leaves out the writing of files.
    if (!context.shared().jsonPath.empty())
        written = context.outputs().writeWhole(context.shared().jsonPath,
                                               json(context, result, modelWritten, seconds)) &&
                  written;
    std::string out;
    if (result.cancelled)
        out += "PARTIAL: training was stopped; the model holds the last whole batch\n";
    out += "Trained " + counted(s.gamesDone, "game", "games") + "; " +
           (modelWritten ? "model written to " + raw_.model
                         : "the model could not be written to " + raw_.model) +
           "\n";
    // The curve may be empty, with --curve-games 0 or after an early stop, and back() may not be
    // called then. The count shown is that of the last point, which can be lower than the games
    // trained.
    if (!s.curve.empty())
        out += "Points per game against the curve field after " +
               std::to_string(s.curve.back().games) +
               " games: " + intervalText(s.curve.back().points, false) + "\n";
    if (result.cancelled) out += checkpoint_.advice("Training", c.seed);
    // fputs prints the text as it is, so a percent sign in a file name is not read as a format.
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    // Unwritten outputs or a failed checkpoint are passed on apart from a stop, so a cancelled run
    // with its files in place can be told from a failed one.
    return context.finish(written && !checkpoint_.failed(), result.cancelled);
}

// Runs at program start and adds the command; the bool is there to carry the call.
const bool registered =
    registerCommand(50, [] { return std::unique_ptr<Command>(new TrainCommand); });
// Ties the name that execute() passes to together() to the function that does a process's share.
// Both use kTrainTask, so the names cannot drift apart, and registering at program start has it in
// place before an order is handled.
const bool teamTask =
    experiment::registerTeamTask(std::string(experiment::kTrainTask), experiment::trainInTeam);

}  // namespace

}  // namespace cli
