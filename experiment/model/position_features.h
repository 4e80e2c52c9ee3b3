#pragma once
// What a learned evaluation sees of a position: every figure's progress as its own player
// counts it, and from that the features of one player's prospects (its race, the hits it
// risks and threatens, its figures at the start and in the home row, how it stands
// against the others). Everything is relative to that player and to the seat order after
// it, never to seat numbers, so one model serves every seat, and the number of players
// enters only as a feature of its own.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/game_state.h"
#include "engine/types.h"

namespace experiment {

// The name and size of the feature set below; a model file names the set it was trained
// on, and a set that changes gets a new name.
inline constexpr std::string_view kFeatureSetName = "race-hit-1";
inline constexpr int kFeatureCount = 30;
using Features = std::array<float, kFeatureCount>;

// A figure's progress: 0 at the start, 1..L on the ring (1 on its entry field), L + k on
// home field k, kFinished once it has finished.
inline constexpr std::int16_t kFinishedProgress = 1000;

// A position in the figures' progress alone: what the features need, small enough to be
// copied for every candidate move.
struct NetPosition {
    std::int32_t players = 0;
    std::int32_t trackLength = 0;
    // progress[p][f - 1] of figure f of player p (1..N).
    engine::PerPlayer<std::array<std::int16_t, engine::kMaxFigures>> progress{};
    // Players who have finished (Result above 0): they hold their points and are passed.
    engine::PerPlayer<bool> out{};
    // The player who moved throws again (a six).
    bool again = false;
};

// The figures of the board in the state.
NetPosition netPosition(const engine::GameState& state);

// The track index (0..L-1) of a figure of player p with ring progress x (1..L).
constexpr int ringIndex(int p, int x, int trackLength) noexcept {
    const int i = engine::kSectionLength * (p - 1) + x - 1;
    return i >= trackLength ? i - trackLength : i;
}

// The position after player p moved figure f (1..4) to progress `to` (1..L + 4): an
// opponent on the ring field reached goes back to its start, and a figure that reaches
// the innermost free home field finishes there. `again` is whether p throws again.
NetPosition afterMove(const NetPosition& before, int p, int f, int to, bool again);

// The features of the position for player p (1..N, not out), relative to p.
void positionFeatures(const NetPosition& position, int p, Features& out) noexcept;

}  // namespace experiment
