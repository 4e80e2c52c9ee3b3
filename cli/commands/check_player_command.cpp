// tessarix-batch check-player COMMAND: runs an external player through a scripted
// conversation over the line protocol and names the first step that fails, with the
// failure and the player's own output. It plays in this process alone.

#include <chrono>
#include <cstdio>
#include <vector>

#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/option_values.h"
#include "engine/default_random.h"
#include "engine/game.h"
#include "experiment/core/decision_key.h"
#include "experiment/core/position.h"
#include "experiment/core/run_config.h"
#include "experiment/players/ext_player.h"
#include "experiment/players/ext_strategy.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kExamples =
    R"(It runs the program through a scripted conversation: the handshake, the options the
spec sets, a ping, three positions one by one, a batch of three at once, a whole game in
seat 1 against random players (every decision of it), and quit; each step is reported,
and the first that fails is named with the failure and the last line the player printed.
The player's standard error is shown as it comes. Exit status 0 when every step passes,
1 when one fails.

Examples:
  tessarix-batch check-player python3 examples/furthest_behind.py
  tessarix-batch check-player \
      "ext:time=200:set.weights=248,681,553,546,418,571:build/examples/weights_player"
  tessarix-batch check-player -- python3 -u my_player.py --level 3)";

// A clock that stands at zero, so nothing the engine reads from it can differ between two runs of
// one seed.
class StillClock final : public engine::Clock {
public:
    double now() const override { return 0.0; }
};

// The positions of one seeded game at which seat 1 chooses among two or more moves.
class Table {
public:
    // Sets up a silent game in which every seat holds default-constructed TMoveValues. Seats count
    // from 1, because PlayerNo 0 marks the finished game in next().
    Table(std::int32_t players, std::uint64_t seed) : random_(seed) {
        state_.Shown = false;
        view_.display = false;
        view_.games = 1;
        game_.BuildBoard(players, engine::kMaxFigures);
        for (std::int32_t p = 1; p <= players; ++p) state_.MoveValues[p] = engine::TMoveValues{};
        game_.NewSeries();
    }
    // Plays on (every seat at random, seat 1's choices made by `choose`) until seat 1 has
    // a choice; false once the game has ended or passed `lastRound`.
    template <class Choose>
    bool next(Choose choose, std::int64_t lastRound) {
        // Two ways out: PlayerNo 0 is the finished game, MoveNo past lastRound the round limit.
        // Both return false, and execute tells them apart afterwards by looking at PlayerNo.
        while (state_.PlayerNo != 0 && state_.MoveNo <= lastRound) {
            if (state_.PlayerNo != 1) {
                game_.TurnStep();
                continue;
            }
            const engine::Game::Choice choice = game_.BeginChoice();
            // No EndChoice follows a count of 0, so the loop relies on BeginChoice having moved
            // the game on; otherwise it would come back to the same state for ever.
            if (choice.count == 0) continue;
            if (choice.count == 1) {
                // A single legal move is no decision: it is played at index 0 without calling
                // `choose`, so it does not count among the decisions asked of the player.
                game_.EndChoice(choice, 0);
                continue;
            }
            // Noted before EndChoice, since playing the move may carry the game into a later
            // round.
            rounds_ = state_.MoveNo;
            game_.EndChoice(choice, choose(experiment::positionOf(state_, choice)));
            return true;
        }
        return false;
    }
    const engine::GameState& state() const { return state_; }
    std::int64_t rounds() const { return rounds_; }  // the round of the last choice

private:
    std::int64_t rounds_ = 0;
    engine::GameState state_;
    engine::NullView view_;
    engine::DefaultRandom random_;
    StillClock clock_;
    // Declared last because it is built from references to the four members above, which must
    // exist before it and outlive it.
    engine::Game game_{state_, view_, random_, clock_};
};

class CheckPlayerCommand final : public Command {
public:
    std::string name() const override { return "check-player"; }
    std::string summary() const override {
        return "runs an external player (ext:) through a scripted\n"
               "conversation and names the first step that fails.";
    }
    SharedDefaults sharedDefaults() const override {
        SharedDefaults d;
        d.scoring = false;
        d.rotation = false;
        d.json = false;
        // prepare repeats this number as its own fallback, so the two have to change together.
        d.maxRounds = 100'000;
        d.cutNote = "the game step\nends there";
        return d;
    }
    bool sharedAcrossJob() const override { return false; }

    void declare(CLI::App& app) override {
        app.add_option("player", words_,
                       "The player: its command (split at spaces, started without a shell) or\n"
                       "an ext: spec with its settings")
            ->required();
        app.footer(kExamples);
    }

    // Joins the words with single spaces, so one quoted argument and several separate ones give
    // the same spec: `python3 my.py` becomes "ext:python3 my.py". The settings are parsed from
    // what follows the four characters "ext:".
    void prepare(Context& context) override {
        std::string text;
        for (const std::string& w : words_) text += (text.empty() ? "" : " ") + w;
        if (!text.starts_with("ext:")) text = "ext:" + text;
        const experiment::ParsedExtSettings parsed = experiment::parseExtSettings(text.substr(4));
        if (!parsed.settings) throw BadInput("player: " + parsed.error);
        settings_ = *parsed.settings;
        // The player's own complaints are part of what the check shows.
        if (settings_.log.empty()) settings_.log = "-";
        spec_ = text;
        players_ = context.shared().players.value_or(4);
        seed_ = context.shared().seed;
        lastRound_ = context.shared().maxRounds.value_or(100'000);
    }

    // Runs the steps in a fixed order and stops at the first failure with status 1. `step` is set
    // before each step's work begins, because the one catch below takes the name of the failed
    // step from it.
    int execute(Context& context) override {
        (void)context;
        experiment::ExtPlayer player(settings_);
        std::printf("check-player: %s\n", spec_.c_str());
        std::string step = "handshake";
        try {
            const auto began = Clock::now();
            player.start();
            const experiment::PlayerInfo& info = player.info();
            std::string options;
            for (const experiment::PlayerOption& o : info.options)
                options += " " + o.name +
                           (o.integer ? " (int " + std::to_string(o.low) + ".." +
                                            std::to_string(o.high) + ")"
                                      : " (text)");
            pass("handshake", "name '" + info.name + "'" +
                                  (info.author.empty() ? "" : ", author '" + info.author + "'") +
                                  ", options:" + (options.empty() ? " none" : options) + ", " +
                                  std::to_string(settings_.options.size()) + " set, in " +
                                  millis(Clock::now() - began));

            step = "ping";
            auto at = Clock::now();
            player.ping(std::chrono::milliseconds(settings_.decisionMs));
            pass(step, "answered in " + millis(Clock::now() - at));

            // Positions of a seeded game, asked one by one and then as one batch.
            step = "positions";
            // Up to three positions are collected first and asked afterwards. A game that ends or
            // reaches the round limit early leaves fewer, and the next two steps then work with
            // those.
            std::vector<experiment::Decision> decisions;
            Table table(players_, seed_);
            while (decisions.size() < 3 &&
                   table.next(
                       [&](const experiment::Position& p) {
                           // The key is made from the size before the push, so the positions get
                           // keys 0, 1 and 2. Returning 0 plays the first move, as the player has
                           // not been asked yet.
                           decisions.push_back({0, key(decisions.size()), p});
                           return 0;
                       },
                       lastRound_)) {
            }
            player.newGame(0, true);
            for (std::size_t i = 0; i < decisions.size(); ++i) {
                std::int32_t index = 0;
                // The index is not looked at: this step passes when decide returns without
                // throwing PlayerFailure.
                player.decide({&decisions[i], 1}, {&index, 1});
            }
            pass(step, std::to_string(decisions.size()) + " answered, one request each");

            step = "batch";
            for (std::size_t i = 0; i < decisions.size(); ++i) {
                // The same positions now move to boards 0, 1 and 2, each announced by newGame, so
                // that one request can carry them all side by side.
                decisions[i].board = static_cast<std::int32_t>(i);
                player.newGame(decisions[i].board, true);
            }
            std::vector<std::int32_t> indexes(decisions.size());
            player.decide(decisions, indexes);
            pass(step, std::to_string(decisions.size()) + " boards in one request");

            step = "game";
            player.newGame(0, true);
            // Seed plus one gives another game than the one the positions came from, and keys from
            // 100 on keep its decisions apart from keys 0 to 2.
            Table game(players_, seed_ + 1);
            std::int64_t asked = 0;
            at = Clock::now();
            while (game.next(
                [&](const experiment::Position& p) {
                    experiment::Decision d{0, key(100 + asked++), p};
                    std::int32_t index = 0;
                    player.decide({&d, 1}, {&index, 1});
                    // Here the player's answer is really played, so later positions depend on its
                    // earlier choices.
                    return index;
                },
                lastRound_)) {
            }
            // The time covers the whole loop, the turns of the random seats included, so it is
            // slightly more than the player's own share. For example, 200 decisions in 0.5 s show
            // as 2500 us. With no decision asked it stays 0 instead of dividing by zero.
            const double perDecision =
                asked > 0 ? std::chrono::duration<double, std::micro>(Clock::now() - at).count() /
                                static_cast<double>(asked)
                          : 0.0;
            pass(step, std::to_string(asked) + " decisions, " + std::to_string(game.rounds()) +
                           " rounds, " + std::to_string(static_cast<long long>(perDecision)) +
                           " us a decision" +
                           (game.state().PlayerNo != 0 ? " (cut at the round limit)" : ""));
        } catch (const experiment::PlayerFailure& f) {
            std::printf("FAIL %s: %s\n", step.c_str(),
                        experiment::failureLine(spec_, player.info(), f).c_str());
            // The hint on buffering is kept to failures where it can explain the silence: nothing
            // was printed, and the player failed at the start or stalled.
            if (f.lastOutput().empty() && (f.kind() == experiment::FailureKind::Start ||
                                           f.kind() == experiment::FailureKind::Stall))
                std::printf(
                    "     The player printed nothing. Its output may sit in a buffer: flush after\n"
                    "     every line (Python: print(..., flush=True) or python3 -u; C: "
                    "fflush(stdout)\n"
                    "     or setvbuf(stdout, NULL, _IOLBF, 0); C++: std::endl).\n");
            return 1;
        }
        // Outside the try block, since stop() reports by its text. The comparison is with the
        // exact wording, so rewording it in stop() would make every player fail at quit.
        const std::string how = player.stop();
        if (how != "exited with status 0") {
            std::printf("FAIL quit: the player %s after quit\n",
                        how.starts_with("killed")
                            ? ("did not exit by itself and was " + how).c_str()
                            : how.c_str());
            return 1;
        }
        pass("quit", how);
        std::printf("The player passes every step.\n");
        return 0;
    }

private:
    // Flushed after every step, so the finished steps are visible while the next one waits for the
    // player, even when the output goes to a pipe.
    static void pass(const std::string& step, const std::string& detail) {
        std::printf("ok   %s: %s\n", step.c_str(), detail.c_str());
        std::fflush(stdout);
    }
    static std::string millis(Clock::duration d) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) +
               " ms";
    }
    // Depends on the seed and the number alone, so a repeated run with the same seed sends the
    // same keys.
    std::uint64_t key(std::size_t i) const { return experiment::decisionKey(seed_, i); }

    std::vector<std::string> words_;
    experiment::ExtSettings settings_;
    std::string spec_;
    std::int32_t players_ = 4;
    std::uint64_t seed_ = 0;
    std::int64_t lastRound_ = 0;
};

// The initialiser registers the command while the program's globals are set up; the variable
// exists to give that call a place.
const bool registered =
    registerCommand(60, [] { return std::unique_ptr<Command>(new CheckPlayerCommand); });

}  // namespace

}  // namespace cli
