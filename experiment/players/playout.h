#pragma once
// A playout: a position copied onto a board of its own, one move carried out, and the
// game played on from there by the engine's own turn steps, for some rounds or to its
// end. Copying the position and playing allocate nothing, so a playout runs at the
// engine's rate.

#include <cstdint>

#include "engine/clock.h"
#include "engine/game.h"
#include "experiment/core/seat_dice.h"
#include "experiment/core/strategy.h"

namespace experiment {

// The start time of a series only reaches the results log, which no batch game writes.
class StillClock final : public engine::Clock {
public:
    double now() const override { return 0.0; }
};

// Copies what play reads and writes (board size, whose turn, the round, records, tags,
// counts, results, scoring and move values), and nothing of the window: no names, no
// colours. The copy is a series of one game, not shown.
void copyPosition(const engine::GameState& from, engine::GameState& to) noexcept;

class Playout {
public:
    // How a playout ends: after `rounds` completed rounds (0: at the game's end, or at
    // `maxRounds` rounds of the game, whichever comes first).
    struct Horizon {
        std::int32_t rounds = 0;
        std::int64_t maxRounds = 0;
    };

    Playout() = default;
    Playout(const Playout&) = delete;
    Playout& operator=(const Playout&) = delete;

    // The position `root` (PlayerNo to move after the throw of `choice`), with the seat
    // to move playing `base` from the next step on (through `baseChooser` when that is
    // given) and every other seat its own move values; carries out choice.moves[move] and
    // plays on with dice from `seed`. Leaves every player's value in `values`: its points
    // when the game ended, else what `leaf` makes of the position reached.
    void run(const engine::GameState& root, const engine::Game::Choice& choice, std::int32_t move,
             const engine::TMoveValues& base, MoveChooser* baseChooser, std::uint64_t seed,
             Horizon horizon, const PositionValue& leaf, engine::PerPlayer<double>& values);

    // The board on which playouts run, for scoring the moves of `root` by the weights.
    engine::Game& game() noexcept { return game_; }
    engine::GameState& state() noexcept { return state_; }
    std::int64_t steps() const noexcept { return steps_; }  // turn steps played, all runs

private:
    engine::GameState state_;
    engine::NullView view_;
    SeatDice dice_{state_};
    StillClock clock_;
    engine::Game game_{state_, view_, dice_, clock_};
    std::int64_t steps_ = 0;
};

}  // namespace experiment
