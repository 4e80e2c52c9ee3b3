#pragma once
// Finds the hits of a game on a board it watches between the steps (see
// Board::advanceWatched): a step hit when the figure it moved landed on the track and an
// opponent has one figure more at the start after it. What it keeps per step is the
// mover's figures and the start counts, a few words; unwatched play keeps nothing.

#include <array>
#include <vector>

#include "engine/types.h"
#include "experiment/core/board.h"
#include "experiment/stats/hit_map.h"

namespace experiment {

class HitWatcher final : public StepWatcher {
public:
    // Before each game: forgets the last game's step and hits.
    void newGame() noexcept {
        mover_ = 0;
        hits_.clear();
    }
    void between(const Board& board) override;
    std::vector<Hit>& hits() noexcept { return hits_; }

private:
    void settle(const engine::GameState& state);

    std::int32_t mover_ = 0;  // the seat of the step under way; 0: none
    std::array<engine::TFigureRec, engine::kMaxFigures + 1> figures_{};
    engine::PerPlayer<std::int32_t> starts_{};
    std::vector<Hit> hits_;
};

}  // namespace experiment
