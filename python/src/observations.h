#pragma once
// What a player is shown of a board as numbers: the learned player's features (see
// experiment/model/position_features.h), a plain encoding of the board, and the features
// after each legal move. The Game and the Boards of the Python module show the same.

#include <cstdint>

#include "engine/game.h"
#include "engine/game_state.h"

namespace tessarix_python {

inline constexpr int kActions = engine::kMaxFigures;  // action a moves figure a + 1
inline constexpr int kFaces = 6;

// The features of the board for seat `seat` (1..N): kFeatureCount floats.
void writeFeatures(const engine::GameState& state, int seat, float* out) noexcept;

// For each player, seen from seat `viewer` (row 0 the viewer, then the seats after it in
// turn order): 15N track fields counted from the viewer's own entry field (1 where a
// figure of that player stands), its 4 home fields (1 occupied), the share of its figures
// at the start and the share finished; then 6: the throw of `choice`, one-hot, when the
// viewer is the one to move with it.
int boardEncodingSize(int players) noexcept;
void writeBoardEncoding(const engine::GameState& state, const engine::Game::Choice& choice,
                        int viewer, float* out) noexcept;

// For PlayerNo, the features after each move of `choice`: row a for action a, zeros for
// the others; kActions x kFeatureCount floats.
void writeAfterstates(const engine::GameState& state, const engine::Game::Choice& choice,
                      float* out) noexcept;

}  // namespace tessarix_python
