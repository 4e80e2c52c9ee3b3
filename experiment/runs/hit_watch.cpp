/*
 * Recognises a hit from two looks at the board: between settles the step under way against the
 * figures and start counts saved at the call before, then saves those of the next mover.
 */
#include "experiment/runs/hit_watch.h"

#include <algorithm>

namespace experiment {

void HitWatcher::between(const Board& board) {
    const engine::GameState& s = board.state();
    if (mover_ != 0) settle(s);
    mover_ = s.PlayerNo;
    if (mover_ == 0) return;  // the game is over
    figures_ = s.Figures[mover_];
    std::copy_n(s.StartCount.begin() + 1, s.PlayerCount, starts_.begin() + 1);
}

void HitWatcher::settle(const engine::GameState& s) {
    const std::int32_t p = mover_;
    for (std::int32_t f = 1; f <= s.FigureCount; ++f) {
        const engine::TFigureRec r = s.Figures[p][f];
        if (r == figures_[f]) continue;
        // A step moves one figure; into the home row it hits nobody.
        if (r.FldNo == 0 || r.FldNo > engine::kSectionLength) return;
        for (std::int32_t q = 1; q <= s.PlayerCount; ++q) {
            if (q == p || s.StartCount[q] <= starts_[q]) continue;
            // The landing field is stored twice, as progress for the mover and for the seat hit,
            // since each seat counts from its own entry.
            hits_.push_back({p, engine::trackProgress(r.FldArea, p, r.FldNo, s.PlayerCount), q,
                             engine::trackProgress(r.FldArea, q, r.FldNo, s.PlayerCount)});
            return;
        }
        return;
    }
}

}  // namespace experiment
