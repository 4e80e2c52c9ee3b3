#pragma once
// A playout: a position copied onto a board of its own, one move carried out, and the
// game played on from there by the engine's own turn steps, for some rounds or to its
// end. Copying the position and playing allocate nothing, so a playout runs at the
// engine's rate.

#include <atomic>
#include <cstdint>

#include "engine/game.h"
#include "experiment/core/board.h"
#include "experiment/core/strategy.h"

namespace experiment {

// The points a player who has brought every figure home ends the game with, as far as
// the position tells: every player still on the way finishes after it, those finishing
// in its round share places with it. (Its Result is written place by place as the others
// finish, so before the end it counts only those who have finished after it.)
double finishedPoints(const engine::GameState& state, int p) noexcept;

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
    // to move playing `base` from the next step on and every other seat `base` too when
    // `othersAsBase`, else its own move values (a base with a `baseChooser` choosing
    // through it at every seat it plays); carries out choice.moves[move] and plays on
    // with dice from `seed`. Leaves every player's value in `values`: its points
    // when the game ended or the player finished, else what `leaf` makes of the position
    // reached. A `stop` seen set ends it early.
    void run(const engine::GameState& root, const engine::Game::Choice& choice, std::int32_t move,
             const engine::TMoveValues& base, bool othersAsBase, MoveChooser* baseChooser,
             std::uint64_t seed, Horizon horizon, const PositionValue& leaf,
             engine::PerPlayer<double>& values, const std::atomic<bool>* stop = nullptr);

    // The board on which playouts run, for scoring the moves of `root` by the weights.
    Board& board() noexcept { return board_; }
    std::int64_t steps() const noexcept { return steps_; }  // turn steps played, all runs

private:
    Board board_;
    std::int64_t steps_ = 0;
};

}  // namespace experiment
