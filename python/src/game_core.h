#pragma once
// One game for a caller that makes every decision itself: the state the Python module's
// Game shows. Chance is either explicit (the caller names each throw of the die, so that
// a search can branch on it) or the batch tool's own keyed dice, so that a game of seed S
// with the same choices is the batch tool's game S. The rules are the engine's alone: a
// throw the caller names is handed to the engine when it asks for one, and a turn step
// that wants a throw not yet named is taken up again from its start once it is named (the
// engine draws every throw of a step before it changes anything).

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "engine/game_state.h"
#include "engine/game_view.h"
#include "engine/keyed_dice.h"
#include "experiment/core/board.h"
#include "experiment/core/run_config.h"
#include "experiment/model/position_features.h"
#include "observations.h"

namespace tessarix_python {

// What current_player() says outside a player's decision (the values game-learning
// libraries use).
inline constexpr int kChancePlayer = -1;
inline constexpr int kTerminalPlayer = -4;

// A call the game cannot take (a bad argument, an action that is not legal now), with one
// line saying why; the module raises it as ValueError.
class Refusal : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct GameOptions {
    int players = 4;
    std::uint64_t seed = 0;
    bool placement = true;
    bool autoChance = false;
    std::int64_t maxRounds = 0;  // 0: never cut
};

// The throws a caller has named for the turn step under way, handed out from the first
// each time the step is taken up; any other draw (a random player's move scores) comes
// from the keyed dice of the game's seed.
class NamedThrows final : public engine::RandomSource {
public:
    struct Wanted {};  // the step needs a throw that has not been named yet

    explicit NamedThrows(engine::KeyedDice& others) : others_(others) {}
    std::uint32_t below(std::uint32_t n) override;
    void reseedFromClock() override {}

    std::vector<int> faces;  // 1..6
    std::size_t next = 0;

private:
    engine::KeyedDice& others_;
};

class GameCore {
public:
    explicit GameCore(const GameOptions& options);
    GameCore(const GameCore& other);  // an independent copy that plays on alike
    GameCore& operator=(const GameCore&) = delete;

    // The game from a position text (see experiment/core/position.h) on; options.players
    // is taken from the text.
    static std::unique_ptr<GameCore> fromText(std::string_view text, GameOptions options);

    int players() const noexcept { return options_.players; }
    const GameOptions& options() const noexcept { return options_; }
    // 0..N-1 at a decision, kChancePlayer while a throw is due, kTerminalPlayer at the end.
    int currentPlayer() const noexcept;
    // The player whose turn it is (also while it throws), -1 at the end.
    int mover() const noexcept;
    bool terminal() const noexcept { return over_ || cut_; }
    bool truncated() const noexcept { return cut_; }
    // The throw the pending decision is for; 0 when none is pending.
    int thrown() const noexcept { return pending_.count > 0 ? pending_.die : 0; }
    // The throws named so far in the step under way (several while nothing is in play).
    const std::vector<int>& throwsSoFar() const noexcept { return throws_.faces; }
    // The round under way; at the end, the rounds the game took.
    std::int64_t round() const noexcept { return over_ ? state_.AllMoves : state_.MoveNo; }
    std::int64_t decisions() const noexcept { return decisions_; }

    // Figure indexes 0..3 at a decision, faces 1..6 while a throw is due, none at the end.
    std::vector<int> legalActions() const;
    std::array<bool, kActions> mask() const noexcept;
    void apply(int action);

    // Every player's points (placement points, or 1 for the win shared among those who
    // won together) at the end; 0 each before it and in a game cut at its last round.
    std::vector<double> returns() const;
    std::string text() const;

    // What a player sees (player 0..N-1): the learned player's features of the board, and
    // the plain board (see boardSize for its layout).
    void features(int player, float* out) const;
    int boardSize() const noexcept;
    void board(int player, float* out) const;
    // The features, for the mover, of the board after each legal move: row a for action a,
    // zeros for the others; kActions x kFeatureCount floats.
    void afterstates(float* out) const;

    // The action a strategy plays here (at a decision).
    int strategyAction(const experiment::Strategy& strategy, experiment::MoveChooser* chooser);

private:
    engine::RandomSource& chance() noexcept;
    // Plays on from here until a decision of two moves or more, a throw to be named, or
    // the end.
    void advance();
    int checkedPlayer(int player) const;

    GameOptions options_;
    engine::GameState state_;
    engine::NullView view_;
    engine::KeyedDice keyed_{state_};
    NamedThrows throws_{keyed_};
    experiment::StillClock clock_;
    engine::Game game_{state_, view_, chance(), clock_};
    engine::Game::Choice pending_{};  // count 0: no decision pending
    bool over_ = false;
    bool cut_ = false;
    std::int64_t decisions_ = 0;
};

}  // namespace tessarix_python
