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

// The features after each candidate move of one decision of player p: the same values,
// to the last bit, as positionFeatures of afterMove's position, at a fraction of the
// cost. The candidates differ in one figure of p, so the others' part of the features
// (their race, the faces their figures hit each field with, the fields they stand on) is
// worked out once here, and each candidate recomputes only what its moved figure changes;
// a move that hits corrects the others' part for the figures it sends back. `before`
// must outlive this object.
class CandidateFeatures {
public:
    CandidateFeatures(const NetPosition& before, int p, bool again) noexcept;
    // As positionFeatures(afterMove(before, p, f, to, again), p, out).
    void features(int f, int to, Features& out) const noexcept;

    // The faces (bit d - 1 for a throw d) with which the others hit a figure of p on a
    // ring field, with which that figure hits them, and with which the next player in
    // the game alone hits it.
    struct Faces {
        unsigned risk = 0, chance = 0, next = 0;
    };
    // The race of the others still in the game, summed in turn order from p.
    struct Tally {
        int players = 0;
        bool again = false;
        int ahead = 0, gone = 0, inGame = 0, theirWaiting = 0, huntable = 0;
        float best = 0, second = 0, total = 0;
    };

private:
    Faces facesAt(int x) const noexcept;  // of p's figure at progress x, none off the ring
    // The faces of p's figure at progress x once the others' figures on `field`, of
    // player `owner`, have gone back to their start.
    Faces withoutField(Faces faces, int x, int field, int owner) const noexcept;

    const NetPosition& before_;
    int p_;
    bool again_;
    bool full_ = false;  // every candidate takes the full way
    int next_ = 0;
    int finished_ = 0;  // p's figures finished before the move
    // Per ring field (track index, the ring twice over): the other player whose figures
    // stand there (0 for none), and how many fields further, up to six, they may still
    // go on the ring. Only the first 2 trackLength entries are set.
    std::array<std::uint8_t, 2 * engine::kMaxTrack> owner_;
    std::array<std::uint8_t, 2 * engine::kMaxTrack> reach_;
    engine::PerPlayer<bool> waiting_{};  // the others with figures at the start
    // Of p's figures before the move, in figure order.
    std::array<float, engine::kMaxFigures> shares_{};
    std::array<Faces, engine::kMaxFigures> faces_{};
    // The others' figures on the ring: the field, and which of p's figures (bit f - 1)
    // reach it from where they stood before the move.
    int targets_ = 0;
    std::array<std::int16_t, engine::kMaxFigures * engine::kMaxPlayers> targetField_;
    std::array<std::uint8_t, engine::kMaxFigures * engine::kMaxPlayers> hunters_;
    Tally others_;
    std::array<float, engine::kMaxPlayers> theirs_;  // each one's race, in others_' order
    engine::PerPlayer<std::int8_t> slot_{};          // where in theirs_ each one stands
    Features othersFeatures_;                        // the features no move of p changes
};

}  // namespace experiment
