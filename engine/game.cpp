#include "engine/game.h"

// Placeholder bodies; the rules are filled in by the engine work.

namespace engine {

Game::Game(GameState& state, GameView& view, RandomSource& random, const Clock& clock)
    : s_(state), view_(view), random_(random), clock_(clock) {}

void Game::BuildBoard(std::int32_t, std::int32_t) {}
std::int32_t Game::RollDice() { return 1; }
void Game::TurnStep() {}
std::int32_t Game::EvaluateMove(std::int32_t, std::uint32_t, std::int32_t) { return 0; }
std::int32_t Game::NextPlayer() { return 0; }
void Game::NewGame() {}
void Game::NewSeries() {}

}  // namespace engine
