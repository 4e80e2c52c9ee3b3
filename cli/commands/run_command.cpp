// tessarix-batch run (and the options alone): plays a batch of games and reports each
// strategy's points and wins with their intervals.

#include <chrono>
#include <cstdio>
#include <optional>

#include "cli/context/checkpoint_options.h"
#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/field_options.h"
#include "cli/context/option_values.h"
#include "cli/context/settings_check.h"
#include "cli/context/wording.h"
#include "cli/reports/batch_report.h"
#include "cli/reports/game_record_json.h"
#include "cli/reports/luck_skill_report.h"
#include "engine/date_time.h"
#include "engine/default_random.h"
#include "engine/game_state.h"
#include "experiment/players/net_strategy.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/game_recording.h"
#include "experiment/runs/luck_skill.h"
#include "experiment/runs/run_checkpoint.h"
#include "experiment/runs/run_runner.h"
#include "storage/atomic_file.h"
#include "storage/results_log.h"
#include "storage/settings.h"
#include "storage/write_error.h"

namespace cli {

namespace {

// Plays a batch of games and turns it into a table, CSV, JSON, a per-game file, a log entry and a
// record of one game, as asked. declare collects the options as text in raw_; prepare merges them
// with a settings file and a checkpoint into request_, from_ and the output plan, refusing bad
// input before any game. execute then hands playRun two hooks, one receiving the games of a
// segment and one the sums so far, and writes the reports from the outcome. Luck and skill and the
// recorded game come from playing games again, so both rest on strategies that repeat their
// choices.
constexpr std::int64_t kDefaultGames = 1000;

const char* const kExamples =
    R"(Strategies: 'random', or six weights Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist
(whole numbers 0..1000, as the window's player dialog keeps them).

Examples:
  Two weight sets against two random players, every strategy in every seat:
    tessarix-batch --players 4 --strategy 500,1000,200,800,60,600 \
        --strategy 100,50,0,300,0,200 --games 100000 --rotate --seed 1
  The players set up in the window, a million games, results appended to a log:
    tessarix-batch --settings tessarix.ini --games 1000000 --log tessarix.log
  Win-only scoring, results as JSON:
    tessarix-batch run -n 3 --scoring win --strategy 100,0,0,0,0,0 \
        --json out.json
  A long run that can be stopped and continued (the same options):
    tessarix-batch -n 4 --rotate --games 100000000 --seed 1 \
        --checkpoint run.ckpt
    tessarix-batch -n 4 --rotate --games 100000000 --seed 1 --resume run.ckpt)";

// Looks among a segment's games for the one --record-game writes: game `wanted`, or with
// `wanted` -1 the first game of the first block counted (no game of it cut, failed or not
// played), which then becomes `wanted`.
void findRecorded(const experiment::RunConfig& config, std::int64_t firstGame,
                  const std::vector<experiment::GameRecord>& games, std::int64_t& wanted,
                  std::optional<experiment::GameRecord>& found) {
    // Blocks are stepped from index 0 of the list, so a segment has to begin on a block boundary
    // for the search below to be right.
    const auto size = static_cast<std::size_t>(config.blockSize());
    if (wanted >= 0) {
        // Covers a game fixed by number as well as one already found: later segments return here
        // at once. With firstGame 1024 and 1024 games, game 1030 is index 6 and game 2048 belongs
        // to the next segment.
        if (found || wanted < firstGame || wanted - firstGame >= std::ssize(games)) return;
        const experiment::GameRecord& g = games[static_cast<std::size_t>(wanted - firstGame)];
        // Negative rounds mark a game that was not played. found then stays empty, which
        // writeRecord reports as a game not reached before the stop.
        if (g.rounds >= 0) found = g;
        return;
    }
    for (std::size_t b = 0; b + size <= games.size(); b += size) {
        // One bad game rules out the whole block, as in the run's own figures, so a good game in
        // such a block is not taken as the first counted one.
        bool counted = true;
        for (std::size_t k = b; k < b + size; ++k)
            counted = counted && games[k].rounds >= 0 && !games[k].cut && !games[k].failed;
        if (!counted) continue;
        // With blocks of 4, firstGame 1024 and the second block the first counted one, b is 4,
        // wanted becomes 1028 and found is games[4]. Setting wanted also ends the search for later
        // segments.
        wanted = firstGame + static_cast<std::int64_t>(b);
        found = games[b];
        return;
    }
}

// Whether the game played again ended as the run's did.
bool sameGame(const experiment::GameRecord& played, const experiment::GameOutcome& again,
              std::int32_t players) {
    // Rounds and the two end flags must agree for every game; the points are compared just for
    // games that were neither cut nor failed.
    bool same = played.rounds == again.rounds && played.cut == again.cut &&
                played.failed == (again.failedStrategy >= 0);
    // Seats count from 1 in the outcome but from 0 in the record, hence s - 1. Both sides are
    // compared in half points, the unit the record keeps.
    for (std::int32_t s = 1; s <= players && same && !played.cut && !played.failed; ++s)
        same = played.halfPoints[s - 1] == experiment::toHalfPoints(again.points[s]);
    return same;
}

class RunCommand final : public Command {
public:
    std::string name() const override { return "run"; }
    std::string summary() const override {
        return "plays Tessarix games on every core and reports each\n"
               "strategy's points and wins with 95 % confidence intervals.";
    }
    SharedDefaults sharedDefaults() const override {
        return {2, false, ", or the settings file's"};
    }

    void declare(CLI::App& app) override {
        app.add_option("-s,--strategy", raw_.strategies,
                       "Strategy of the next seat, from seat 1 on; repeat\n"
                       "for further seats; seats not named play at random\n"
                       "(or as the settings file says)\n"
                       "  e.g. --strategy random\n"
                       "       --strategy 500,1000,200,800,60,600")
            ->type_name("SPEC")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_option("--seat", raw_.seats,
                       "Strategy of seat P (1..N), over anything else\n  e.g. --seat 3=random")
            ->type_name("P=SPEC")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_option("-g,--games", raw_.games,
                       "Games to play, 1 or more (default 1000, or the\n"
                       "settings file's); with --rotate rounded up to whole\n"
                       "blocks of N games\n  e.g. --games 100000")
            ->type_name("G");
        app.add_flag("--independent-dice", raw_.independentDice,
                     "With --rotate, every game of a block on its own seed\n"
                     "(shows what the shared dice gain)\n  e.g. --rotate --independent-dice");
        app.add_option("--settings", raw_.settings,
                       "Players, strategies, names, scoring and number of\n"
                       "games from the window's settings file; the other\n"
                       "options override it\n  e.g. --settings tessarix.ini")
            ->type_name("FILE");
        app.add_option("--csv", raw_.csv,
                       "Write the summary table as CSV\n  e.g. --csv summary.csv")
            ->type_name("FILE");
        app.add_option("--per-game", raw_.perGame,
                       "Write one CSV line per game as the games come, in\n"
                       "game order: index, seed, rounds, cut, each seat's\n"
                       "points and strategy\n  e.g. --per-game games.csv")
            ->type_name("FILE");
        app.add_option("--log", raw_.log,
                       "Append the run to a results log in the window's\n"
                       "format\n  e.g. --log tessarix.log")
            ->type_name("FILE");
        app.add_option("--record-game", raw_.recordGame,
                       "Write one game of the run step by step as JSON: each\n"
                       "throw, the moves it offered, the one made, the hit,\n"
                       "the position after it, and the points (the first\n"
                       "counted game, or the one of --recorded-game)\n"
                       "  e.g. --record-game game.json")
            ->type_name("FILE");
        app.add_option("--recorded-game", raw_.recordedGame,
                       "The game --record-game writes, 1..G as the per-game\n"
                       "file numbers them\n  e.g. --recorded-game 17")
            ->type_name("G");
        app.add_option("--luck-skill", raw_.luckSkill,
                       "Take every game apart into luck, skill and what the\n"
                       "model MODEL's values leave unexplained, per strategy,\n"
                       "with the per-game columns in --per-game (the games\n"
                       "are played again with the model beside them)\n"
                       "  e.g. --luck-skill net:models/four-players.net")
            ->type_name("net:MODEL");
        app.add_flag("--hit-map", raw_.hitMap,
                     "Count where the counted games' hits happen, for each\n"
                     "strategy and track field as its figures count them:\n"
                     "the hits it makes and those it takes (in --json as\n"
                     "hit_map, and in short in the table)\n  e.g. --hit-map --json run.json");
        declareCheckpointOptions(app, raw_.state, "the run's exact sums");
        app.footer(std::string(kExamples) + "\n" + experiment::strategyForms());
    }

    void prepare(Context& context) override;
    void prepareLuckSkill(OutputFiles& files);
    int execute(Context& context) override;
    // Describes the run from request_, from_ and yardstick_, so it is meaningful after prepare.
    // The number asked for appears only when whole blocks made the run longer, and recordedGame_
    // gets 1 added to match the numbering users see.
    std::string plan(const Context& context) const override {
        const experiment::RunConfig& c = request_.config;
        std::string strategies;
        for (const experiment::Strategy& s : c.strategies)
            strategies += "  " + s.name + ": " + experiment::strategyText(s) + "\n";
        return std::to_string(c.players) + " players, " + (c.placement ? "placement" : "win-only") +
               " scoring, " + counted(c.games(), "game", "games") +
               (c.rotate ? " in " + counted(c.blocks, "block", "blocks") + " of " +
                               std::to_string(c.players) + ", seats rotated"
                         : ", seats fixed") +
               (c.games() != request_.gamesAsked
                    ? " (" + std::to_string(request_.gamesAsked) + " asked)"
                    : "") +
               ", a game cut after " + counted(c.maxRounds, "round", "rounds") + ", " +
               seedText(context.shared(), c.seed) + "\n" + strategies +
               (from_.nextBlock > 0
                    ? "continuing after " +
                          counted(from_.nextBlock * c.blockSize(), "game", "games") + "\n"
                    : "") +
               (yardstick_
                    ? "every game taken apart into luck and skill by " + yardstick_->text() + "\n"
                    : "") +
               (c.hitMap ? "the hits counted per strategy and track field\n" : "") +
               (raw_.recordGame.empty()
                    ? ""
                    : (recordedGame_ < 0 ? std::string("the first counted game")
                                         : "game " + std::to_string(recordedGame_ + 1)) +
                          " recorded step by step in " + raw_.recordGame + "\n");
    }

private:
    // Option values stay text until prepare, so that a bad number is refused with the option's
    // name and its range. An empty string stands for an option that was not given.
    struct Raw {
        std::string games, settings, csv, perGame, log, recordGame, recordedGame, luckSkill;
        CheckpointOptions state;
        std::vector<std::string> strategies, seats;
        bool independentDice = false, hitMap = false;
    } raw_;
    // Settled in prepare and read from then on by plan, execute and the reports; execute takes it
    // by const reference.
    BatchRequest request_;
    std::vector<std::string> warnings_;
    // Where the run begins. nextBlock 0 means a fresh start, and a test for more than 0 is how the
    // rest of the class recognises a resumed run.
    experiment::RunState from_;
    CheckpointFile checkpoint_;
    std::int64_t perGameKeep_ = -1;   // bytes of the per-game file kept on going on
    std::int64_t recordedGame_ = -1;  // 0-based; -1: the first counted one

    // The game --record-game writes, played again, after the run's own games.
    void addLuckSkill(Context& context, experiment::RecordedGame& record) const;
    bool writeRecord(Context& context, std::int64_t game,
                     const std::optional<experiment::GameRecord>& played) const;
    // Set by prepareLuckSkill, and null without --luck-skill, so it also serves as the switch for
    // everything about luck and skill.
    std::shared_ptr<const experiment::NetKind> yardstick_;  // --luck-skill's model
};

// Settles values from the weakest source to the strongest: built-in defaults, the settings file,
// --players, --games and the scoring, then --strategy and last --seat. Block size, checkpoint and
// per-game checks depend on the finished configuration, so they come after it.
void RunCommand::prepare(Context& context) {
    const Shared& shared = context.shared();
    BatchRequest& r = request_;
    experiment::RunConfig& c = r.config;
    OutputFiles& files = context.outputs();
    std::int64_t games = kDefaultGames;
    std::int32_t players = 2;
    engine::PerPlayer<engine::TMoveValues> values{};
    engine::PerPlayer<std::string> names;
    for (int p = 1; p <= engine::kMaxPlayers; ++p) names[p] = engine::defaultPlayerName(p);

    if (!raw_.settings.empty()) {
        files.addInput("--settings", raw_.settings);
        const storage::FileContent file = storage::readWholeFile(raw_.settings);
        if (file.status != storage::ReadStatus::Read)
            throw BadInput("--settings: cannot read " + raw_.settings + ": not a readable file");
        if (const std::string reason = notSettingsReason(file.bytes); !reason.empty())
            throw BadInput("--settings: " + raw_.settings + ": " + reason);
        engine::DefaultRandom colours(0);  // the drawn colours of slots 16..32 play no part
        const storage::Settings s = storage::parseSettings(file.bytes, colours);
        players = s.PlayerNo;
        // A bad player count in the file matters only when --players does not replace it; with
        // that option given the file's other values can still be used.
        if (!shared.players && (players < 2 || players > engine::kMaxPlayers))
            throw BadInput("--settings: " + raw_.settings + " holds " + std::to_string(players) +
                           " players; allowed 2..32 (or give --players)");
        c.placement = s.Placed;
        games = s.GamesNo;
        values = s.MoveValues;
        names = s.PlayerNames;
        r.titleLines = s.TitleLines;
        // Corrections are looked up for the number of players that will really play, so --players
        // counts here too. The lines are kept in warnings_ and shown when execute starts.
        for (const std::string& line :
             settingsCorrections(file.bytes, shared.players.value_or(players)))
            warnings_.push_back("--settings: " + raw_.settings + ": " + line);
    }
    if (shared.players) players = *shared.players;
    if (!raw_.games.empty()) games = integerOption("--games", raw_.games, 1, kMaxGames);
    // The default is 1000 and --games is held to 1 or more, so a smaller number can only have come
    // from the settings file, which is why the message names it.
    if (games < 1)
        throw BadInput("--settings: " + raw_.settings + " asks for " + std::to_string(games) +
                       " games; allowed 1 or more (or give --games)");
    if (shared.placement) c.placement = *shared.placement;

    if (static_cast<std::int32_t>(raw_.strategies.size()) > players)
        throw BadInput("--strategy: " + std::to_string(raw_.strategies.size()) +
                       " strategies for " + std::to_string(players) +
                       " players; allowed at most one per seat");
    engine::PerPlayer<std::shared_ptr<const experiment::StrategyKind>> kinds{};
    // Replaces values and kind together. Setting one alone could leave a seat with the weights of
    // one source and the kind of another, say after --strategy net:FILE followed by --seat
    // 1=random.
    const auto take = [&](std::size_t p, const experiment::Strategy& s) {
        values[p] = s.values;
        kinds[p] = s.kind;
    };
    // The first --strategy is for seat 1, hence i + 1. The count was held against the players
    // above, so no index runs past the last seat.
    for (std::size_t i = 0; i < raw_.strategies.size(); ++i)
        take(i + 1, strategyOption("--strategy", raw_.strategies[i]));
    for (const std::string& seat : raw_.seats) {
        // Splits at the first '=', so a later one stays part of the strategy: "3=random" gives
        // seat 3 and "random".
        const std::size_t eq = seat.find('=');
        if (eq == std::string::npos)
            throw BadInput("--seat: '" + seat + "' is not P=SPEC; e.g. --seat 2=random");
        const std::int64_t p = integerOption("--seat", seat.substr(0, eq), 1, 32);
        // The number was already held to 1..32; this second test refuses seats this run does not
        // have, such as 3=random with two players.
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
        // Seats are numbered from 1 in the arrays but strategies is filled from index 0, so seat p
        // ends up at p - 1. Names come from the settings file, or are the default ones.
        c.strategies.push_back({names[p], values[p], kinds[p]});
    }
    if (const auto error = experiment::validate(c))
        throw BadInput("--settings: " + raw_.settings + ": " + *error);

    // Has to be set before the block count below, because the block size depends on it.
    c.rotate = shared.rotate;
    c.commonDice = !raw_.independentDice;
    c.hitMap = raw_.hitMap;
    // Rounds up to whole blocks: 1000 games with three rotated players give (1000 + 2) / 3 = 334
    // blocks, so 1002 games. gamesAsked keeps the 1000 for the notice in execute and the text of
    // plan.
    c.blocks = (games + c.blockSize() - 1) / c.blockSize();
    r.gamesAsked = games;
    c.seed = shared.seed;
    r.seedDrawn = shared.seedDrawn;
    if (shared.maxRounds) c.maxRounds = *shared.maxRounds;
    r.threads = shared.threads;

    if (!raw_.recordedGame.empty()) {
        if (raw_.recordGame.empty())
            throw BadInput(
                "--recorded-game: says which game --record-game writes; give "
                "--record-game FILE too");
        const std::int64_t g = integerOption("--recorded-game", raw_.recordedGame, 1, kMaxGames);
        // Held against the games that will be played, not those asked for: where 1000 were rounded
        // up to 1002, game 1002 is allowed.
        if (g > c.games())
            throw BadInput("--recorded-game: game " + std::to_string(g) + " is beyond the run's " +
                           counted(c.games(), "game", "games") + "; allowed 1.." +
                           std::to_string(c.games()));
        // The option counts from 1 and the run from 0, so 17 becomes 16. Without the option the
        // value stays -1, which makes findRecorded look for the first counted game.
        recordedGame_ = g - 1;
    }
    // Every path is announced with the way it will be written: in one piece, as a stream during
    // the run, or appended to what is there.
    if (!raw_.recordGame.empty())
        files.addOutput("--record-game", raw_.recordGame, OutputKind::Whole);
    if (!raw_.csv.empty()) files.addOutput("--csv", raw_.csv, OutputKind::Whole);
    if (!raw_.perGame.empty()) files.addOutput("--per-game", raw_.perGame, OutputKind::Stream);
    if (!raw_.log.empty()) {
        files.addOutput("--log", raw_.log, OutputKind::Append);
        // Appending to a file of another kind (a model, a CSV) would damage it.
        if (const std::string reason = storage::notResultsLogFileReason(raw_.log); !reason.empty())
            throw BadInput("--log: " + raw_.log + " is no results log (" + reason +
                           "); allowed: a results log or a new file");
    }
    r.csvPath = raw_.csv;
    r.perGamePath = raw_.perGame;
    r.logPath = raw_.log;
    r.jsonPath = shared.jsonPath;
    r.commandLine = context.arguments();

    // Needs c complete, because the checkpoint is parsed against it. The first callback takes over
    // a seed and marks it as not drawn; the second returns the parser's error, and sets from_ only
    // when there is a state and keep is true.
    checkpoint_.plan(
        context, raw_.state, experiment::kRunCheckpoint,
        [&](std::uint64_t seed) {
            c.seed = seed;
            r.seedDrawn = false;
        },
        [&](std::string_view bytes, bool keep) {
            experiment::ParsedRunCheckpoint parsed = experiment::parseRunCheckpoint(bytes, c);
            if (parsed.state && keep) from_ = *std::move(parsed.state);
            return parsed.error;
        });
    r.checkpointPath = checkpoint_.path();
    // Comes after scoring and strategies are settled, since it refuses some of both.
    if (!raw_.luckSkill.empty()) prepareLuckSkill(files);

    // Going on from a checkpoint, the per-game file keeps the games up to it.
    if (!r.perGamePath.empty() && from_.nextBlock > 0) {
        // Looks for the end of the part to keep: the header and the games before the checkpoint,
        // such as 1000 games for nextBlock 250 and blocks of 4. The plain header is enough here,
        // because --luck-skill refuses --resume and its extra columns cannot occur in a continued
        // file.
        const ContinuePoint point =
            continuePoint(r.perGamePath, perGameHead(c.players), from_.nextBlock * c.blockSize(),
                          [&](std::string_view line) { return perGameLineBelongs(c, line); });
        if (!point.error.empty())
            throw BadInput("--per-game: " + r.perGamePath + " cannot be continued: " + point.error +
                           "; allowed: this run's per-game file, or a new one");
        perGameKeep_ = point.keep;
    }
}

// Luck and skill take the games apart by playing them again beside the model: whatever
// would make the replay differ, or the model's points mean another thing, is refused.
void RunCommand::prepareLuckSkill(OutputFiles& files) {
    const experiment::RunConfig& c = request_.config;
    const experiment::Strategy model = strategyOption("--luck-skill", raw_.luckSkill);
    // The cast gives null for any strategy that is not a net, including one without a kind, and
    // the test below refuses it.
    yardstick_ = std::dynamic_pointer_cast<const experiment::NetKind>(model.kind);
    if (!yardstick_)
        throw BadInput("--luck-skill: '" + raw_.luckSkill +
                       "' is no model; allowed net:FILE, e.g. net:models/four-players.net");
    // Drops the four characters of "net:" to get the file's path. This relies on the check above,
    // which lets only a net through.
    files.addInput("--luck-skill", raw_.luckSkill.substr(4));
    if (!c.placement)
        throw BadInput(
            "--luck-skill: the model values placement points; allowed with "
            "placement scoring only");
    if (!raw_.state.checkpoint.empty() || !raw_.state.resume.empty())
        throw BadInput(
            "--luck-skill: its sums are not kept in a checkpoint; allowed without "
            "--checkpoint and --resume");
    // The prefix of the strategy's text is what marks an outside player here; a single one in any
    // seat is enough to refuse the option.
    for (const experiment::Strategy& s : c.strategies)
        if (experiment::strategyText(s).starts_with("ext:"))
            throw BadInput(
                "--luck-skill: plays the games again, which an ext: player cannot "
                "promise to play alike; allowed with random, weights, net: and "
                "search: players");
}

// Opens the per-game file, plays the games with the hooks below, then writes the remaining
// outputs. A failed output is remembered in written and does not stop the others, so a long run
// still delivers what it can.
int RunCommand::execute(Context& context) {
    const BatchRequest& request = request_;
    const experiment::RunConfig& config = request.config;
    for (const std::string& line : warnings_) context.warn(line);
    if (config.games() != request.gamesAsked)
        context.warn(counted(request.gamesAsked, "game", "games") + " rounded up to " +
                     std::to_string(config.games()) + ", whole blocks of " +
                     std::to_string(config.blockSize()));
    context.note("playing " + counted(config.games(), "game", "games") + " on " +
                 context.workers() + ", seed " + std::to_string(config.seed));
    if (checkpoint_.seedTaken())
        context.note("the seed " + std::to_string(config.seed) + " is that of the checkpoint");
    // The model of --luck-skill sits in no seat, so it is added to a copy of the list to have
    // warnAboutModels look at it as well.
    std::vector<experiment::Strategy> models = config.strategies;
    if (yardstick_) models.push_back({"", {}, yardstick_});
    warnAboutModels(context, models, config.players);
    if (from_.nextBlock > 0)
        context.note("continuing from " + checkpoint_.resumedFrom() + ", " +
                     counted(from_.nextBlock * config.blockSize(), "game", "games") + " done");

    // Checked before any output is opened, so this refusal leaves an existing per-game file as it
    // was.
    if (yardstick_ && context.processes() > 1) {
        context.warn(
            "--luck-skill plays the games again in one process; start it without "
            "mpirun or srun");
        return 2;
    }
    // Holds sums just when luck and skill were asked for; the hook and the reports below test it
    // for that.
    std::optional<experiment::LuckSkillSums> luck;
    if (yardstick_) luck.emplace(config);

    bool written = true;
    StreamFile perGame;
    if (!request.perGamePath.empty()) {
        const std::string head = perGameHead(config.players);
        // perGameKeep_ is -1 for a fresh file and otherwise the bytes prepare found to belong to
        // this run. If opening fails the games are played all the same, and the failure shows in
        // the final result.
        written =
            perGame.reopen(request.perGamePath,
                           yardstick_ ? luckSkillHead(head, config.players) : head, perGameKeep_);
        if (!written)
            context.warn("cannot write " + request.perGamePath + ": " + perGame.failure());
    }

    experiment::RunHooks hooks;
    hooks.play = context.playOptions();
    const bool perGameOn = perGame.path().size() > 0 && !perGame.failed();
    const bool recording = !raw_.recordGame.empty();
    // Single games are handed over only if something needs them: lines per game, the search for
    // the game to record, or luck and skill.
    hooks.keepGames = perGameOn || recording || yardstick_;
    // A segment is played again before the next: short ones let a stop come soon.
    if (yardstick_) hooks.segmentGames = 1024;
    // The run's own outcome of the game to record, to hold its record against.
    std::int64_t toRecord = recordedGame_;
    std::optional<experiment::GameRecord> recordPlayed;
    ProgressDisplay& progress = context.progress();
    // A resumed run counts only the games still to play: 4000 in all with 250 blocks of 4 done
    // leaves 3000.
    progress.plan(config.games() - from_.nextBlock * config.blockSize());
    if (progress.on())
        hooks.play.progress = [&progress](std::int64_t done) { progress.show(done); };
    // The hooks refer to local variables of this function by reference, so they must not be kept
    // beyond the playRun call.
    hooks.onGames = [&](std::int64_t firstGame, const std::vector<experiment::GameRecord>& games) {
        if (recording) findRecorded(config, firstGame, games, toRecord, recordPlayed);
        std::vector<experiment::GameLuck> parts;
        if (luck) {
            // The shared_ptr built here points at the model inside yardstick_ but shares ownership
            // of the whole, so the model cannot go away while the replay holds it.
            parts = experiment::replayGames(
                config,
                std::shared_ptr<const experiment::ValueModel>(yardstick_, &yardstick_->model()),
                games, firstGame, context.threads());
            luck->addBlocks(firstGame, parts);
        }
        // Placed after the recording and the luck sums, so a per-game file that is missing or has
        // failed does not take games away from them. It also keeps the write warning to a single
        // one.
        if (perGame.path().empty() || perGame.failed()) return;
        std::string lines = perGameLines(config, firstGame, games);
        // Adds the extra columns to lines already made, so lines, games and parts must describe
        // the same games in the same order as the header chosen at opening.
        if (luck) lines = withLuckSkillColumns(lines, games, parts, config.players);
        if (!perGame.write(lines))
            context.warn("cannot write " + request.perGamePath + ": " + perGame.failure() +
                         "; its lines so far are kept");
    };
    bool toldCut = false;
    // toldCut keeps the warning to one per run. The condition needs at least one cut block and no
    // counted one, so a single counted block silences it from then on.
    hooks.onSegment = [&](const experiment::RunState& state) {
        // Tables where no game ends within the round limit give no figure at all: say so
        // as soon as it shows, not after the whole run.
        if (!toldCut && state.sums.blocks == 0 && state.sums.cutBlocks > 0) {
            toldCut = true;
            context.warn(allCutWarning(state.sums.cutBlocks, config.maxRounds, config.players));
        }
        // Written after each segment reported here, so a run that is stopped can go on from the
        // last of them. An empty path means no checkpoint is kept.
        if (!checkpoint_.path().empty())
            checkpoint_.write(experiment::runCheckpointText(config, state));
    };

    RunReport report;
    report.request = &request;
    report.processes = context.processes();
    report.threads = context.threads();
    report.workers = context.workers();
    report.startTime = engine::currentLocalDateTime();
    // The steady clock measures the duration, because the local times kept beside it can jump when
    // the system clock is set.
    const auto start = std::chrono::steady_clock::now();
    const experiment::RunOutcome outcome =
        experiment::playRun(config, context.player(), from_, hooks);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.endTime = engine::currentLocalDateTime();
    report.result.first = 0;
    report.result.last = config.blocks;
    report.result.sums = outcome.sums;
    report.result.blocksCompleted = outcome.blocksCompleted;
    report.result.cancelled = outcome.cancelled;
    report.partial = outcome.cancelled;
    // blocksCompleted includes the blocks before the checkpoint: 1000 completed after resuming at
    // 250 with blocks of 4 are 3000 games of this run.
    report.gamesThisRun = (outcome.blocksCompleted - from_.nextBlock) * config.blockSize();
    progress.clear();

    // The files first: after a stop the launcher may end the process soon.
    if (!perGame.path().empty()) written = perGame.close() && written;
    if (!request.logPath.empty()) {
        try {
            const std::string block = resultsLogBlock(report);
            // An empty block means there is nothing to log; that gives a warning but does not
            // count as a failed write.
            if (block.empty())
                context.warn("no game completed, nothing appended to the log");
            else
                storage::appendResultsLog(request.logPath, block);
        } catch (const storage::WriteError& e) {
            // Both handlers turn a failed log into a warning, so the table, JSON and CSV that
            // follow are still produced.
            context.warn(e.english("append to the results log"));
            written = false;
        } catch (const std::exception& e) {
            context.warn(e.what());
            written = false;
        }
    }
    std::fputs(summaryTable(report).c_str(), stdout);
    if (luck) std::fputs(luckSkillTable(config, yardstick_->text(), *luck).c_str(), stdout);
    if (report.partial) std::fputs(checkpoint_.advice("A run", config.seed).c_str(), stdout);
    std::fflush(stdout);
    if (!request.jsonPath.empty())
        written = context.outputs().writeWhole(
                      request.jsonPath,
                      luck ? withLuckSkill(resultJson(report),
                                           luckSkillJson(config, yardstick_->text(), *luck))
                           : resultJson(report)) &&
                  written;
    if (!request.csvPath.empty())
        written = context.outputs().writeWhole(request.csvPath, summaryCsv(report)) && written;
    if (recording) {
        // A resumed run's first counted game may lie before the checkpoint.
        if (recordedGame_ < 0 && from_.nextBlock > 0) {
            // If an earlier counted game is found it replaces the one seen in this run.
            // recordPlayed must then be cleared, since it holds the outcome of another game and
            // the comparison in writeRecord would fail; without one, the game found in this run
            // stands.
            if (const auto g = experiment::firstCountedGame(config, from_.nextBlock)) {
                toRecord = *g;
                recordPlayed.reset();
            }
        }
        written = writeRecord(context, toRecord, recordPlayed) && written;
    }
    // A failed checkpoint counts as a failed output too; whether the run was cut short is passed
    // on separately.
    return context.finish(written && !checkpoint_.failed(), report.partial);
}

// Each step's luck and skill for the player who stepped, from the same game taken apart:
// both are the engine's turn steps, one for one.
void RunCommand::addLuckSkill(Context& context, experiment::RecordedGame& record) const {
    // Plays the recorded game apart once more with the same configuration, giving one entry per
    // step with values for every player.
    const std::vector<experiment::StepParts> parts = experiment::stepLuckSkill(
        request_.config,
        std::shared_ptr<const experiment::ValueModel>(yardstick_, &yardstick_->model()),
        record.game);
    // Pairing by index is right only if both lists have the same length and the same player at
    // each place. The length is tested first, so the loop cannot run past either list.
    bool same = parts.size() == record.steps.size();
    for (std::size_t i = 0; same && i < parts.size(); ++i)
        same = parts[i].player == record.steps[i].player;
    if (!same) {
        context.warn(
            "--record-game: the steps taken apart are not those recorded; the record "
            "is written without luck and skill");
        return;
    }
    // Brings the whole-number micro points to ordinary points; the conversion to double comes
    // before the division, which would otherwise drop the fraction.
    const auto points = [](experiment::MicroPoints v) {
        return static_cast<double>(v) / static_cast<double>(experiment::kMicroPointsPerPoint);
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        experiment::RecordedStep& step = record.steps[i];
        // Of the values for all players only those of the one who stepped are kept.
        step.luck = points(parts[i].luck[step.player]);
        step.skill = points(parts[i].skill[step.player]);
    }
}

bool RunCommand::writeRecord(Context& context, std::int64_t game,
                             const std::optional<experiment::GameRecord>& played) const {
    const std::string& path = raw_.recordGame;
    const experiment::RunConfig& config = request_.config;
    // Still -1 when no number was asked for and neither this run nor the search before the
    // checkpoint gave a counted game.
    if (game < 0) {
        context.warn("--record-game: no game of the run was counted, nothing written to " + path);
        return false;
    }
    // No outcome for a numbered game has two causes. From the checkpoint on, the run stopped too
    // early and nothing is written; before it, the game was played in the earlier part, so it is
    // recorded without an outcome to compare with.
    if (recordedGame_ >= 0 && !played && game >= from_.nextBlock * config.blockSize()) {
        context.warn("--record-game: game " + std::to_string(game + 1) +
                     " was not played before the stop, nothing written to " + path);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    // The record comes from playing the game again from the configuration and its number, as the
    // run itself keeps just the outcome.
    experiment::RecordedGame record = experiment::recordGame(config, game);
    if (yardstick_) addLuckSkill(context, record);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Guards against a record of a different game: if a strategy chose otherwise this time,
    // rounds, flags or points may differ, and then no file is written. The check is left out when
    // played is empty.
    if (played && !sameGame(*played, record.outcome, config.players)) {
        context.warn("--record-game: game " + std::to_string(game + 1) +
                     " played again did not end as in the run (a player that does not choose "
                     "the same in the same position?), nothing written to " +
                     path);
        return false;
    }
    return context.outputs().writeWhole(path, gameRecordJson(request_, record, seconds));
}

// Registers the command while static objects are initialised, by handing over a factory; the
// constant itself exists for that effect.
const bool registered =
    registerCommand(10, [] { return std::unique_ptr<Command>(new RunCommand); });

}  // namespace

}  // namespace cli
