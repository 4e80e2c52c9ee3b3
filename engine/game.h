#pragma once
// The rules: board construction, dice, turn step, move evaluation, turn order,
// games and series, on a GameState, reporting to a GameView.

#include <cstdint>

#include "engine/clock.h"
#include "engine/game_state.h"
#include "engine/game_view.h"
#include "engine/random.h"

namespace engine {

class Game {
public:
    Game(GameState& state, GameView& view, RandomSource& random, const Clock& clock);

    GameState& state() noexcept { return s_; }
    const GameState& state() const noexcept { return s_; }

    // Fresh board for N players (2..32) with F figures (<= 4); tells the view.
    void BuildBoard(std::int32_t players, std::int32_t figures);
    std::int32_t RollDice();
    void TurnStep();  // does nothing while PlayerNo is 0
    std::int32_t EvaluateMove(std::int32_t figure, std::uint32_t target, std::int32_t targetIndex);
    std::int32_t NextPlayer();
    void NewGame();
    void NewSeries();

private:
    GameState& s_;
    GameView& view_;
    RandomSource& random_;
    const Clock& clock_;
};

}  // namespace engine
