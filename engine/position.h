#pragma once
// A position given by the figure records alone (as a saved series stores it) placed
// on the board: the tags of the track and the home rows, the start and finish counts.

#include <string>

#include "engine/game_state.h"

namespace engine {

// Sets the tags of every field of the PlayerCount-player board and the start and
// finish counts from Figures; finished figures fill the home row from the innermost
// field outwards. Returns why the records make no position on this board (in German,
// for the user), or "" when they do.
std::string placeFigures(GameState& g);

}  // namespace engine
