#pragma once
// The invariants of a board: what every turn step, new game and rebuilt board keeps,
// and what a position read from a file must satisfy before play may continue on it.

#include <string>

#include "engine/game_state.h"

namespace engine {

// "" when the board of `state` holds together, otherwise a sentence naming the first
// broken invariant: geometry (2..32 players, up to 4 figures, 15 fields per player);
// whose turn (a player 1..N while a series is under way); one figure per field, with
// tags and records naming each other; the start and finish counts matching the
// records; the home row filled from the innermost field outwards by the finished
// figures, with unfinished ones only further out than the innermost free field
// (one standing on it could never move again).
std::string checkInvariants(const GameState& state);

}  // namespace engine
