// tessarix-batch ladder: how much each kind of player adds over the one below it, at one
// table size or several. Every rung plays a match against the rung below in the chair of
// a field of the rung below (the candidate the rung, the baseline and every opponent the
// rung below), on seats rotated and shared dice, and its gain is the paired difference.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/field_options.h"
#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "cli/reports/chart.h"
#include "cli/reports/csv_text.h"
#include "cli/reports/report_json.h"
#include "engine/game_state.h"
#include "experiment/core/number_text.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/match_runner.h"

namespace cli {

namespace {

// The message for a ladder of a single rung takes the weights from here, but the help text in
// kExamples spells them out again and has to be changed by hand.
constexpr const char* kHandSet = "500,1000,200,800,60,600";
// The strongest player affordable at about 20 ms a decision on one core.
constexpr const char* kStrongest = "chance:depth=12:budget=40000:net:{model}";
// Games of a step between strategies that play at the engine's pace, and of one with a
// player that thinks (looks ahead, or is another program).
constexpr std::int64_t kQuickGames = 4000, kThinkingGames = 400;

// The weights tuned for each table size (the README's tuning and learned-player sections).
const std::map<std::int32_t, std::string>& tunedWeights() {
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    // The map runs through its sizes in ascending order, which ladderOf relies on when two sizes
    // are equally near.
    static const std::map<std::int32_t, std::string> tuned = {
        {2, "60,619,733,902,262,552"},  {3, "166,322,608,756,653,914"},
        {4, "248,681,553,546,418,571"}, {5, "395,646,819,26,821,854"},
        {6, "725,694,733,180,354,213"}, {7, "791,674,952,177,85,955"},
        {8, "655,943,984,35,276,563"},
    };
    return tuned;
}

// The model file of a table size by the models folder's names ("four-players.net").
std::string modelName(std::int32_t players) {
    // Indexed by players - 2, so 4 players give "four" and "four-players.net". A size outside 2..8
    // yields an empty name, which ladderOf reads as having no model of its own.
    static const char* const words[] = {"two", "three", "four", "five", "six", "seven", "eight"};
    if (players < 2 || players > 8) return {};
    return std::string(words[players - 2]) + "-players.net";
}

const char* const kExamples =
    R"(Rungs (unless --rung gives others): random; hand-set 500,1000,200,800,60,600; tuned,
the weights tuned for the table size (2 to 8 players built in, others by --tuned);
model, net:FILE with the size's model from --models (four-players.net where the size
has none); search, search:net:FILE; strongest, the chance player over the model. A
rung's points are its points per game among players of the rung below; its gain is
that minus the points the rung below takes in the same chair on the same dice.

Examples:
  The ladder of 4 players:
    tessarix-batch ladder --players 4 --seed 1 --csv ladder.csv --plot ladder.png
  Four sizes, fewer games where a player thinks:
    tessarix-batch ladder --sizes 2,4,6,8 --games 20000,20000,20000,4000,400 \
        --games 8:8000,8000,8000,800,80 --seed 1 --json ladder.json
  A ladder of your own, one model at every size:
    tessarix-batch ladder --rung weak=100,0,0,0,0,0 --rung model=net:{model} \
        --rung deep=chance:depth=4:net:{model} --seed 1)";

struct Rung {
    std::string name;
    experiment::Strategy strategy;
};

// One table size with everything resolved: placeholders filled in, strategies parsed, game counts
// chosen. prepare builds it once, and the plan, the games and the reports all read from it.
struct Ladder {
    std::int32_t players = 0;
    // Empty when no rung uses {model}; the JSON then shows null.
    std::string model;  // the file {model} stands for
    std::vector<std::string> notes;
    // Lowest first. Rung k + 1 is measured against rung k, so the order decides what every gain
    // means.
    std::vector<Rung> rungs;
    // One entry fewer than rungs: entry k belongs to the step from rungs[k] to rungs[k + 1].
    std::vector<std::int64_t> gamesAsked;  // of each step, rung 2 on
};

// A step played: rung k + 1 against rung k.
struct Step {
    experiment::MatchConfig config;
    // The counted blocks, from which points, points of the rung below and gain are all computed.
    // It stays at no blocks for a step that was skipped after a stop.
    experiment::PairedBlocks shown;
    // False for steps skipped after a stop; the JSON leaves those out of its timing list.
    bool played = false;
    double seconds = 0;
};

// Judged by the first word of the strategy's written form, so a new kind of slow player needs its
// prefix here to get the smaller default number of games. A plain net: strategy counts as quick.
bool thinks(const experiment::Strategy& s) {
    const std::string text = experiment::strategyText(s);
    return text.starts_with("search:") || text.starts_with("chance:") || text.starts_with("ext:");
}

// Replaces every occurrence and goes on searching behind the inserted text. A replacement that
// itself contains `name`, such as a folder called {model}, therefore cannot make the loop run for
// ever.
std::string replaced(std::string text, const std::string& name, const std::string& by) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + by.size()))
        text.replace(at, name.size(), by);
    return text;
}

class LadderCommand final : public Command {
public:
    std::string name() const override { return "ladder"; }
    std::string summary() const override {
        return "a skill ladder: each kind of player against the one below it,\n"
               "in a field of the one below, with its gain and interval, at one table size\n"
               "or several.";
    }
    SharedDefaults sharedDefaults() const override { return {4, true, ""}; }
    bool drawsCharts() const override { return !raw_.plot.empty(); }

    void declare(CLI::App& app) override {
        app.add_option("--sizes", raw_.sizes,
                       "Table sizes, one ladder each, instead of --players\n  e.g. --sizes 2,4,6,8")
            ->type_name("N,N,...");
        app.add_option("--rung", raw_.rungs,
                       "A rung NAME=SPEC, lowest first, at least two, instead\n"
                       "of the default rungs; {model} and {tuned} in SPEC stand\n"
                       "for the size's model file and tuned weights\n"
                       "  e.g. --rung model=net:{model}")
            ->type_name("NAME=SPEC");
        app.add_option("--top", raw_.top,
                       "The strongest rung's strategy (default " + std::string(kStrongest) +
                           ")\n  e.g. --top chance:depth=3:net:{model}")
            ->type_name("SPEC");
        app.add_option("--models", raw_.models,
                       "The folder of the sizes' models (default models)\n  e.g. --models "
                       "/data/models")
            ->type_name("DIR");
        app.add_option("--tuned", raw_.tuned,
                       "The tuned weights of a table size N\n  e.g. --tuned "
                       "8=500,600,700,400,300,200")
            ->type_name("N=WEIGHTS");
        app.add_option("--games", raw_.games,
                       "Games of each step from rung 2 up: one number for\n"
                       "all, or one per step; N:LIST for size N alone (default\n" +
                           std::to_string(kQuickGames) + ", " + std::to_string(kThinkingGames) +
                           " where a rung looks ahead)\n  e.g. --games 8:8000,8000,8000,800,80")
            ->type_name("LIST");
        app.add_option("--csv", raw_.csv, "Write the rungs as CSV\n  e.g. --csv ladder.csv")
            ->type_name("FILE");
        app.add_option("--plot", raw_.plot,
                       "Draw each rung's gain with its interval (PNG)\n  e.g. --plot ladder.png")
            ->type_name("FILE");
        app.footer(std::string(kExamples) + "\n\n" + experiment::strategyForms());
    }

    void prepare(Context& context) override;
    std::string plan(const Context& context) const override;
    int execute(Context& context) override;

private:
    // The options as typed. prepare turns sizes, rungs, tuned and games into ladders_, while the
    // output paths and the models folder are read again later.
    struct Raw {
        std::string sizes, top, models = "models", csv, plot;
        std::vector<std::string> rungs, tuned, games;
    } raw_;
    // In the order of --sizes. execute builds its table of steps in the same order, and the
    // reports pair the two by index.
    std::vector<Ladder> ladders_;
    bool placement_ = true, rotate_ = true;
    std::int64_t maxRounds_ = experiment::kDefaultMaxRounds;
    std::uint64_t seed_ = 0;

    Ladder ladderOf(std::int32_t players, const std::map<std::int32_t, std::string>& tuned,
                    const std::map<std::int32_t, std::vector<std::int64_t>>& games) const;
    experiment::MatchConfig stepConfig(const Ladder& ladder, std::size_t k) const;
    std::string json(const Context& context, const std::vector<std::vector<Step>>& steps,
                     bool partial, double seconds) const;
    std::string csvText(const std::vector<std::vector<Step>>& steps, bool partial) const;
    Chart chart(const std::vector<std::vector<Step>>& steps, bool partial) const;
};

// One bad number refuses the whole list: "4000,0,400" throws because 0 is below 1, so the counts
// handed back all lie in 1..kMaxGames.
std::vector<std::int64_t> gamesList(const std::string& option, const std::string& text) {
    const auto numbers = experiment::numbersOf<std::int64_t>(text, ',');
    if (!numbers || std::any_of(numbers->begin(), numbers->end(),
                                [](std::int64_t g) { return g < 1 || g > kMaxGames; }))
        throw BadInput(option + ": '" + shortened(text) +
                       "' is not a list of game counts; allowed: numbers 1.." +
                       std::to_string(kMaxGames) + " separated by commas, e.g. 4000,4000,400");
    return *numbers;
}

// Works in four stages: find the model file and weights of this size, collect the rung specs, fill
// in the placeholders and parse, then settle the games of each step. Substitutes for a missing
// model or missing weights are recorded as notes, not as errors.
Ladder LadderCommand::ladderOf(
    std::int32_t players, const std::map<std::int32_t, std::string>& tuned,
    const std::map<std::int32_t, std::vector<std::int64_t>>& games) const {
    Ladder l;
    l.players = players;
    const std::filesystem::path folder(raw_.models);
    const std::string own = modelName(players);
    // The size's own file is used only if it is there as a regular file; a missing one leads to
    // the 4-player model and a note.
    if (!own.empty() && std::filesystem::is_regular_file(folder / own)) {
        l.model = (folder / own).string();
    } else {
        // The substitute is not looked up here. A rung that uses {model} meets the file when its
        // spec goes through strategyOption.
        l.model = (folder / "four-players.net").string();
        l.notes.push_back("no model of " + std::to_string(players) + " players in " + raw_.models +
                          ": the 4-player model plays");
    }
    std::string weights;
    // Weights given with --tuned for this very size come before the built-in ones, and no note is
    // written then.
    if (const auto given = tuned.find(players); given != tuned.end()) {
        weights = given->second;
    } else {
        // The weights of the nearest size tuned, the smaller one of two as near.
        std::int32_t nearest = 0;
        // The strict comparison keeps the earlier, smaller size on a tie. For 12 players the
        // distance falls from 10 at size 2 to 4 at size 8, so the weights for 8 are taken.
        for (const auto& [size, w] : tunedWeights())
            if (nearest == 0 || std::abs(size - players) < std::abs(nearest - players))
                nearest = size;
        weights = tunedWeights().at(nearest);
        if (nearest != players)
            l.notes.push_back("no weights tuned for " + std::to_string(players) +
                              " players known: the " + std::to_string(nearest) +
                              "-player weights play (give --tuned " + std::to_string(players) +
                              "=WEIGHTS)");
    }
    std::vector<std::pair<std::string, std::string>> specs;
    if (raw_.rungs.empty()) {
        // The default ladder of six rungs, hence five steps. --top replaces the spec of the last
        // rung and keeps the name "strongest".
        specs = {{"random", "random"},
                 {"hand-set", kHandSet},
                 {"tuned", "{tuned}"},
                 {"model", "net:{model}"},
                 {"search", "search:net:{model}"},
                 {"strongest", raw_.top.empty() ? kStrongest : raw_.top}};
    } else {
        std::set<std::string> names;
        for (const std::string& text : raw_.rungs) {
            // Split at the first '=' so that the spec may contain more of them:
            // "deep=chance:depth=4:net:{model}" gives the name "deep" and leaves depth=4 whole.
            // Without an '=' the name is the entire text, and the check below refuses it before it
            // is used.
            const std::size_t eq = text.find('=');
            const std::string name = text.substr(0, eq);
            if (eq == std::string::npos || name.empty() || name.size() > 32)
                throw BadInput("--rung: '" + shortened(text) +
                               "' is not NAME=SPEC; allowed: a name of 1..32 characters and a "
                               "strategy, e.g. model=net:{model}");
            // insert reports false for a name already present. Names must differ because the
            // table, the CSV and the chart refer to a rung, and to the one below it, by name.
            if (!names.insert(name).second)
                throw BadInput("--rung: the name '" + name + "' is given twice");
            specs.emplace_back(name, text.substr(eq + 1));
        }
        // A step needs two rungs; this also guarantees that the step count further down is at
        // least 1.
        if (specs.size() < 2)
            throw BadInput(
                "--rung: one rung; a ladder needs at least 2, e.g. --rung "
                "low=random --rung high=" +
                std::string(kHandSet));
    }
    // Gathered over all specs before filling in, since the written-out paths and weights no longer
    // show whether a placeholder was used.
    bool usesModel = false, usesTuned = false;
    for (const auto& [name, spec] : specs) {
        usesModel = usesModel || spec.find("{model}") != std::string::npos;
        usesTuned = usesTuned || spec.find("{tuned}") != std::string::npos;
        const std::string text = replaced(replaced(spec, "{model}", l.model), "{tuned}", weights);
        experiment::Strategy s = strategyOption("--rung " + name, text);
        // The strategy carries the rung's name; stepConfig gives the copies that sit as opponents
        // a seat name instead.
        s.name = name;
        l.rungs.push_back({name, std::move(s)});
    }
    if (!usesModel) l.model.clear();
    // Notes on what no rung plays would only puzzle.
    std::erase_if(l.notes, [&](const std::string& n) {
        // Notes are recognised by their opening words, so a rewording above has to keep "no model"
        // and "no weights" at the start or be matched here.
        return (!usesModel && n.starts_with("no model")) ||
               (!usesTuned && n.starts_with("no weights"));
    });
    const std::size_t steps = l.rungs.size() - 1;
    // Key 0 holds the list meant for every size. It cannot collide with a real one, as table sizes
    // start at 2. A list for this size wins over the general one.
    const auto own_games = games.find(players);
    const auto all_games = games.find(0);
    const std::vector<std::int64_t>* list = own_games != games.end()   ? &own_games->second
                                            : all_games != games.end() ? &all_games->second
                                                                       : nullptr;
    // A list of one number serves all steps; otherwise its length must equal the number of steps.
    // On the default ladder "4000,400" is refused, being two counts for five steps.
    if (list != nullptr && list->size() != 1 && list->size() != steps)
        throw BadInput("--games: " + std::to_string(list->size()) + " game counts for the " +
                       std::to_string(steps) + " steps of the ladder of " +
                       std::to_string(players) + " players; allowed: one for all or one a step");
    for (std::size_t k = 0; k < steps; ++k) {
        // One slow player in the match is enough to make it slow, so both rungs are looked at.
        // With rungs random, net:FILE and search:net:FILE, the first step gets 4000 games and the
        // second 400.
        const bool slow = thinks(l.rungs[k].strategy) || thinks(l.rungs[k + 1].strategy);
        l.gamesAsked.push_back(list == nullptr     ? (slow ? kThinkingGames : kQuickGames)
                               : list->size() == 1 ? list->front()
                                                   : (*list)[k]);
    }
    return l;
}

// Reads and checks all options before a game is played; bad input leaves as BadInput. Sizes come
// first because --games may name only sizes that have a ladder, and the ladders last because they
// need the weights and game counts.
void LadderCommand::prepare(Context& context) {
    const Shared& shared = context.shared();
    placement_ = shared.placement.value_or(true);
    rotate_ = shared.rotate;
    maxRounds_ = shared.maxRounds.value_or(experiment::kDefaultMaxRounds);
    seed_ = shared.seed;
    std::vector<std::int32_t> sizes;
    if (!raw_.sizes.empty()) {
        // The optional tells a typed --players from the default, so even --players 4 beside
        // --sizes is refused.
        if (shared.players)
            throw BadInput("--sizes: given with --players; allowed: one of the two");
        const auto numbers = experiment::numbersOf<std::int32_t>(raw_.sizes, ',');
        if (!numbers || std::any_of(numbers->begin(), numbers->end(), [](std::int32_t n) {
                return n < 2 || n > engine::kMaxPlayers;
            }))
            throw BadInput("--sizes: '" + shortened(raw_.sizes) +
                           "' is not a list of table sizes; allowed: numbers 2..32 separated by "
                           "commas, e.g. 2,4,6,8");
        sizes = *numbers;
        // A set drops duplicates, so a smaller size means a repeated entry. A repeated size would
        // get the same step seeds and just play the same ladder again.
        if (std::set<std::int32_t>(sizes.begin(), sizes.end()).size() != sizes.size())
            throw BadInput("--sizes: '" + raw_.sizes + "' names a size twice");
    } else {
        sizes = {shared.players.value_or(4)};
    }
    // --top takes effect only in the default rungs, so together with --rung it would be ignored
    // without a word.
    if (!raw_.rungs.empty() && !raw_.top.empty())
        throw BadInput(
            "--top: given with --rung; allowed: one of the two (name the top rung "
            "with --rung)");
    std::map<std::int32_t, std::string> tuned;
    for (const std::string& text : raw_.tuned) {
        // Without an '=' the whole text is tried as a size, but the npos test below refuses it
        // before the part after the sign is taken.
        const std::size_t eq = text.find('=');
        const auto size = experiment::numberOf<std::int32_t>(text.substr(0, eq));
        if (eq == std::string::npos || !size || *size < 2 || *size > engine::kMaxPlayers)
            throw BadInput("--tuned: '" + shortened(text) +
                           "' is not N=WEIGHTS; allowed: a table size 2..32 and six weights, "
                           "e.g. 8=500,600,700,400,300,200");
        (void)weightsOption("--tuned " + std::to_string(*size), text.substr(eq + 1));
        // The text is kept, not the parsed weights, because ladderOf pastes it into specs in place
        // of {tuned}. A second --tuned for the same size replaces the first.
        tuned[*size] = text.substr(eq + 1);
    }
    // Game counts by size; 0 for those given for every size.
    std::map<std::int32_t, std::vector<std::int64_t>> games;
    for (const std::string& text : raw_.games) {
        const std::size_t colon = text.find(':');
        std::int32_t size = 0;
        // "8:8000,400" belongs to size 8, while a text without a colon stays at size 0, for every
        // size. The size must be one of this run's ladders, so a count for a table that is not
        // played is reported instead of dropped.
        if (colon != std::string::npos) {
            const auto n = experiment::numberOf<std::int32_t>(text.substr(0, colon));
            if (!n || std::find(sizes.begin(), sizes.end(), *n) == sizes.end())
                throw BadInput("--games: '" + shortened(text) +
                               "' names no table size of the ladders; allowed: N:LIST with N "
                               "one of the sizes, e.g. 4:4000,4000,400");
            size = *n;
        }
        // Unlike --tuned, a repeated entry is an error here; a general list beside one for a
        // single size is allowed, since they have different keys.
        if (games.count(size) != 0)
            throw BadInput("--games: given twice for " + (size == 0
                                                              ? std::string("every size")
                                                              : std::to_string(size) + " players"));
        games[size] =
            gamesList("--games", colon == std::string::npos ? text : text.substr(colon + 1));
    }
    for (const std::int32_t n : sizes) ladders_.push_back(ladderOf(n, tuned, games));
    // Every step's field is validated now, so a faulty step high up a late ladder is reported
    // before hours of play, not after them.
    for (const Ladder& l : ladders_)
        for (std::size_t k = 0; k + 1 < l.rungs.size(); ++k)
            if (const auto error = experiment::validate(stepConfig(l, k).field))
                throw BadInput(*error);
    if (!raw_.csv.empty()) context.outputs().addOutput("--csv", raw_.csv, OutputKind::Whole);
    if (!raw_.plot.empty()) {
        // Checked before the games, as the chart is drawn after them and a build without charts
        // could not deliver it.
        if (!chartsAvailable())
            throw BadInput("--plot: this build draws no charts (TESSARIX_CHARTS=OFF)");
        context.outputs().addOutput("--plot", raw_.plot, OutputKind::Whole);
    }
}

// Rung k + 1 against rung k among players of rung k, on seeds of its own.
experiment::MatchConfig LadderCommand::stepConfig(const Ladder& l, std::size_t k) const {
    // Computed from the ladder, k and the settings prepare has stored, with nothing remembered in
    // between. The plan, the validation, the progress total and the match itself can each call it
    // and get the same step.
    experiment::MatchConfig c;
    experiment::RunConfig& f = c.field;
    f.players = l.players;
    // Seat 1 holds a mere placeholder with default values. The players compared in that chair are
    // the candidate and the baseline set further down.
    f.strategies.push_back({"Spieler 1", engine::TMoveValues{}, nullptr});
    for (std::int32_t p = 2; p <= l.players; ++p) {
        // A copy, because each opponent needs a seat name of its own in place of the rung's name.
        experiment::Strategy s = l.rungs[k].strategy;
        s.name = engine::defaultPlayerName(p);
        f.strategies.push_back(std::move(s));
    }
    f.placement = placement_;
    f.rotate = rotate_;
    f.maxRounds = maxRounds_;
    // Size and step give a number of their own as long as k stays below 256: step 2 of 4 players
    // has 4 * 256 + 2 = 1026, step 2 of 2 players 514. A ladder's games thus do not change when
    // other sizes are added or left out.
    f.seed = experiment::mixSeed(seed_, static_cast<std::uint64_t>(l.players) * 256 + k);
    // Rounds up to whole blocks. With blocks of 4 games, 4001 asked become (4001 + 3) / 4 = 1001
    // blocks, which is 4004 games. Asked of f after its players and rotation are filled in.
    f.blocks = (l.gamesAsked[k] + f.blockSize() - 1) / f.blockSize();
    c.candidate = l.rungs[k + 1].strategy;
    c.baseline = l.rungs[k].strategy;
    // Plays the number of blocks set above, without the sequential test that could end a match
    // early.
    c.sequential = false;
    return c;
}

// Also printed by execute as its heading. It lists all notes of a ladder, whereas the result table
// has room for the first one.
std::string LadderCommand::plan(const Context& context) const {
    std::string text = std::string(placement_ ? "placement" : "win") + " scoring, " +
                       (rotate_ ? "seats rotated" : "seats fixed") + ", " +
                       seedText(context.shared(), seed_) + "\n";
    for (const Ladder& l : ladders_) {
        text += std::to_string(l.players) + " players:\n";
        for (const std::string& note : l.notes) text += "  (" + note + ")\n";
        for (std::size_t k = 0; k < l.rungs.size(); ++k) {
            text += "  " + std::to_string(k + 1) + " " + l.rungs[k].name + " = " +
                    experiment::strategyText(l.rungs[k].strategy);
            if (k > 0) {
                // Rung k is reached by step k - 1. The number is that of whole blocks, so it can
                // be larger than the one typed with --games.
                const std::int64_t g = stepConfig(l, k - 1).field.games();
                text += ": " + counted(g, "game", "games") + " each against " + l.rungs[k - 1].name;
            }
            text += "\n";
        }
    }
    return text;
}

std::string LadderCommand::json(const Context& context, const std::vector<std::vector<Step>>& steps,
                                bool partial, double seconds) const {
    // The head carries what is common to the run; the results go under "ladders", with one entry
    // per table size and its rungs inside.
    JsonHead head{name(), context.arguments(), context.threads(), context.processes()};
    head.partial = partial;
    Json sizes = Json::array();
    for (const Ladder& l : ladders_) sizes.push_back(l.players);
    head.config = {{"sizes", sizes},
                   {"scoring", placement_ ? "placement" : "win"},
                   {"rotate", rotate_},
                   {"seed", seed_},
                   {"seed_drawn", context.shared().seedDrawn},
                   {"max_rounds", maxRounds_},
                   {"models", raw_.models}};
    head.seconds = seconds;
    Json timing = Json::array();
    Json ladders = Json::array();
    for (std::size_t i = 0; i < ladders_.size(); ++i) {
        const Ladder& l = ladders_[i];
        Json rungs = Json::array();
        for (std::size_t k = 0; k < l.rungs.size(); ++k) {
            Json r = {{"rung", k + 1},
                      {"name", l.rungs[k].name},
                      {"strategy", experiment::strategyText(l.rungs[k].strategy)}};
            // The lowest rung has no opponent below and therefore gets none of the match fields.
            // For the others steps[i][k - 1] must exist, which execute ensures by adding an entry
            // even for steps it skips.
            if (k > 0) {
                const Step& s = steps[i][k - 1];
                const experiment::RunConfig& f = s.config.field;
                r["below"] = l.rungs[k - 1].name;
                r["games_asked"] = l.gamesAsked[k - 1];
                // Games counted in the chair for each of the two players. It can differ from
                // games_asked through rounding up, blocks left out or an early stop.
                r["games_each"] = s.shown.blocks * f.blockSize();
                r["blocks"] = s.shown.blocks;
                r["cut_blocks"] = s.shown.cutBlocks;
                r["points"] = estimateJson(experiment::meanOfA(s.shown, f));
                r["below_points"] = estimateJson(experiment::meanOfB(s.shown, f));
                r["gain"] = estimateJson(experiment::meanDifference(s.shown, f));
                if (s.played)
                    timing.push_back(
                        {{"players", l.players}, {"rung", k + 1}, {"seconds", s.seconds}});
            }
            rungs.push_back(std::move(r));
        }
        Json notes = Json::array();
        for (const std::string& n : l.notes) notes.push_back(n);
        ladders.push_back({{"players", l.players},
                           {"model", l.model.empty() ? Json(nullptr) : Json(l.model)},
                           {"notes", notes},
                           {"rungs", rungs}});
    }
    // Seconds are kept apart from the rungs, so the results of two runs can be compared without
    // their timing.
    head.timing = {{"steps", timing}};
    return jsonText(jsonDocument(head, {{"ladders", ladders}}));
}

std::string LadderCommand::csvText(const std::vector<std::vector<Step>>& steps,
                                   bool partial) const {
    std::string text =
        "players,rung,name,strategy,below,games,points,points_low,points_high,below_points,"
        "below_points_low,below_points_high,gain,gain_low,gain_high,partial\n";
    // An interval fills three neighbouring columns: estimate, low and high.
    const auto three = [](const experiment::Interval& i) {
        return csv::measured(i.estimate) + "," + csv::measured(i.low) + "," + csv::measured(i.high);
    };
    for (std::size_t i = 0; i < ladders_.size(); ++i) {
        const Ladder& l = ladders_[i];
        for (std::size_t k = 0; k < l.rungs.size(); ++k) {
            // Two commas stand for three empty cells. Rung 1 thereby keeps the 16 columns of the
            // header: seven single values and three groups of three.
            std::string below, games, points = ",,", belowPoints = ",,", gain = ",,";
            if (k > 0) {
                const Step& s = steps[i][k - 1];
                const experiment::RunConfig& f = s.config.field;
                below = l.rungs[k - 1].name;
                games = csv::whole(s.shown.blocks * f.blockSize());
                points = three(experiment::meanOfA(s.shown, f));
                belowPoints = three(experiment::meanOfB(s.shown, f));
                gain = three(experiment::meanDifference(s.shown, f));
            }
            // The three groups go in as ready-made text with their commas, while names and specs
            // pass through csv::text, since a spec such as 500,1000,200,800,60,600 contains commas
            // itself.
            text +=
                csv::row({csv::whole(l.players), csv::whole(static_cast<std::int64_t>(k + 1)),
                          csv::text(l.rungs[k].name),
                          csv::text(experiment::strategyText(l.rungs[k].strategy)),
                          csv::text(below), games, points, belowPoints, gain, csv::yesNo(partial)});
        }
    }
    return text;
}

Chart LadderCommand::chart(const std::vector<std::vector<Step>>& steps, bool partial) const {
    static const std::uint32_t colours[] = {0x1F5FA8, 0xC82828, 0x2C8C2C, 0x8C4CB4,
                                            0xD07800, 0x008C8C, 0x606060, 0xA0522D};
    Chart c;
    c.title = "Skill ladder: each rung's gain over the rung below, among players of that rung" +
              std::string(partial ? " (PARTIAL)" : "");
    c.xLabel = "rung (against the rung below, in a field of it)";
    c.yLabel = "gain, points per game (95 % interval)";
    // The tick names come from the first ladder with the most rungs, so the axis reaches far
    // enough for all of them.
    std::size_t longest = 0;
    for (const Ladder& l : ladders_) longest = std::max(longest, l.rungs.size());
    for (const Ladder& l : ladders_)
        if (l.rungs.size() == longest) {
            // Starts at the second rung, as the lowest has no gain; the tick stands at the rung's
            // number counted from 1.
            for (std::size_t k = 1; k < l.rungs.size(); ++k)
                c.xTicks.push_back({static_cast<double>(k + 1), l.rungs[k].name});
            break;
        }
    const double spread = 0.1;
    for (std::size_t i = 0; i < ladders_.size(); ++i) {
        const Ladder& l = ladders_[i];
        ChartSeries s;
        s.label = std::to_string(l.players) + " players";
        // The palette has eight colours, so a ninth ladder takes the first again.
        s.colour = colours[i % std::size(colours)];
        s.marks = true;
        s.width = 1.5;
        // Shifts the ladders sideways around the tick so that their interval bars do not cover
        // each other. Three ladders lie at -0.1, 0 and 0.1, and a single one exactly on the tick.
        const double offset = (static_cast<double>(i) - (ladders_.size() - 1) / 2.0) * spread;
        for (std::size_t k = 1; k < l.rungs.size(); ++k) {
            const Step& step = steps[i][k - 1];
            // Without a counted block there is no gain to draw, so a step skipped after a stop, or
            // one with all its blocks cut, leaves no point.
            if (step.shown.blocks == 0) continue;
            const experiment::Interval g =
                experiment::meanDifference(step.shown, step.config.field);
            s.points.push_back({static_cast<double>(k + 1) + offset, g.estimate, g.low, g.high});
        }
        c.series.push_back(std::move(s));
    }
    // Half a unit of room on both sides of rungs 2 to the last: six rungs give an axis from 1.5 to
    // 6.5.
    c.xFrom = 1.5;
    c.xTo = static_cast<double>(longest) + 0.5;
    return c;
}

// Plays the ladders one after another and prints each rung as soon as its match ends, so a long
// run shows results early. The files are written at the end from the collected steps, after a stop
// too, marked as partial.
int LadderCommand::execute(Context& context) {
    std::printf("tessarix-batch ladder: %s", plan(context).c_str());
    std::fflush(stdout);
    context.note("ladder on " + context.workers());
    std::int64_t total = 0;
    for (const Ladder& l : ladders_) {
        std::vector<experiment::Strategy> players;
        for (const Rung& r : l.rungs) players.push_back(r.strategy);
        warnAboutModels(context, players, l.players);
        // Twice the games of a step, because candidate and baseline each play all of them in the
        // same chair.
        for (std::size_t k = 0; k + 1 < l.rungs.size(); ++k)
            total += 2 * stepConfig(l, k).field.games();
    }
    ProgressDisplay& progress = context.progress();
    progress.plan(total);
    // Games of the steps already done; the progress hooks add those of the current match to it.
    std::int64_t before = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<Step>> steps(ladders_.size());
    bool cancelled = false;
    for (std::size_t i = 0; i < ladders_.size(); ++i) {
        const Ladder& l = ladders_[i];
        // At least 8, the length of the heading "strategy", and otherwise as wide as the longest
        // spec of this ladder, so the columns after it line up.
        std::size_t width = 8;
        for (const Rung& r : l.rungs)
            width = std::max(width, experiment::strategyText(r.strategy).size());
        // The text built for the note is a temporary that lives until printf returns, so its
        // c_str() may be passed here but not stored beforehand.
        std::printf("\n%d players%s\n  rung  %-10s  %-*s  %8s  %-26s  %s\n", l.players,
                    l.notes.empty() ? "" : (" (" + l.notes.front() + ")").c_str(), "name",
                    static_cast<int>(width), "strategy", "games", "points, 95% CI",
                    "gain over the rung below, 95% CI");
        std::printf("  %4d  %-10s  %-*s\n", 1, l.rungs[0].name.c_str(), static_cast<int>(width),
                    experiment::strategyText(l.rungs[0].strategy).c_str());
        std::fflush(stdout);
        for (std::size_t k = 0; k + 1 < l.rungs.size(); ++k) {
            Step step;
            step.config = stepConfig(l, k);
            // After a stop the loops run on without playing, and the empty steps keep steps[i][k]
            // in line with the rungs for the reports.
            if (cancelled) {
                steps[i].push_back(std::move(step));
                continue;
            }
            experiment::MatchHooks hooks;
            hooks.play = context.playOptions();
            if (progress.on()) {
                // Both hooks hold references to `before` and `step`, which is sound because
                // playMatch is done with them before either changes.
                hooks.play.progress = [&](std::int64_t done) { progress.show(before + done); };
                hooks.onStep = [&](const experiment::MatchState& state,
                                   const experiment::SprtState&) {
                    // nextBlock counts blocks and both players have played them, hence the factor
                    // 2: 100 blocks of 4 games are 800 games.
                    progress.show(before + 2 * state.nextBlock * step.config.field.blockSize());
                };
            }
            const auto stepStart = std::chrono::steady_clock::now();
            const experiment::MatchOutcome out =
                experiment::playMatch(step.config, context.player(), {}, hooks);
            step.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
            step.shown = out.shown;
            step.played = true;
            // The stopped match still gets its row, marked PARTIAL, with the blocks counted so
            // far; the flag then keeps the later matches from starting.
            cancelled = out.cancelled;
            // Adds the planned games, not the counted ones, so the sum keeps in step with the
            // total announced at the start even when blocks were left out.
            before += 2 * step.config.field.games();
            // The progress line has to go before the row is printed, or the two would share a line
            // on a terminal.
            progress.clear();
            const experiment::RunConfig& f = step.config.field;
            // k + 2 because step 0 is the match of the second rung and rungs count from 1. The
            // sign flag of intervalText differs for the points and the gain.
            std::printf("  %4zu  %-10s  %-*s  %8lld  %-26s  %s%s\n", k + 2,
                        l.rungs[k + 1].name.c_str(), static_cast<int>(width),
                        experiment::strategyText(l.rungs[k + 1].strategy).c_str(),
                        static_cast<long long>(step.shown.blocks * f.blockSize()),
                        intervalText(experiment::meanOfA(step.shown, f), false).c_str(),
                        intervalText(experiment::meanDifference(step.shown, f), true).c_str(),
                        cancelled ? "  PARTIAL" : "");
            if (step.shown.cutBlocks > 0)
                std::printf("        (%s with a game cut at the round limit left out)\n",
                            counted(step.shown.cutBlocks, "block", "blocks").c_str());
            std::fflush(stdout);
            // Must come last: f refers into step, and its contents are moved away here.
            steps[i].push_back(std::move(step));
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cancelled) std::printf("\nPARTIAL: stopped; the rungs after the stop were not played\n");
    std::fflush(stdout);

    OutputFiles& outputs = context.outputs();
    bool written = true;
    if (!context.shared().jsonPath.empty())
        written =
            outputs.writeWhole(context.shared().jsonPath, json(context, steps, cancelled, seconds));
    // The write stands left of && so that it happens even when the JSON file failed; the other
    // order would skip it. One failure is enough to leave `written` false.
    if (!raw_.csv.empty())
        written = outputs.writeWhole(raw_.csv, csvText(steps, cancelled)) && written;
    // A chart that cannot be written is a warning and a false `written`, so the files already
    // saved and the printed table remain.
    if (!raw_.plot.empty())
        if (const storage::WriteOutcome plot = writeChartPng(raw_.plot, chart(steps, cancelled));
            !plot) {
            context.warn("cannot write " + raw_.plot + ": " + plot.failure);
            written = false;
        }
    // The exit status is settled there from both facts: whether all files were written and whether
    // the run was stopped.
    return context.finish(written, cancelled);
}

// Registers the command during the set-up of the globals, so the table of commands needs no
// mention of this class.
const bool registered =
    registerCommand(45, [] { return std::unique_ptr<Command>(new LadderCommand); });

}  // namespace

}  // namespace cli
