/*
 * Gives a fresh game state its numbered default names and colours.
 */
#include "engine/game_state.h"

namespace engine {

std::string defaultPlayerName(int n) { return "Spieler " + std::to_string(n); }

GameState::GameState() {
    for (int n = 1; n <= kMaxPlayers; ++n) PlayerNames[n] = defaultPlayerName(n);
    // Starts at 0, unlike the names, because entry 0 colours empty fields.
    for (std::size_t n = 0; n < kDefaultColors.size(); ++n) Colors[n] = kDefaultColors[n];
}

}  // namespace engine
