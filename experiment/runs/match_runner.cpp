/*
 * Plays a match step by step until its blocks run out, the sequential test decides or a cancel is
 * seen. Two sums run side by side: the state, which grows only by complete steps and is what a
 * resume starts from, and the shown total, which also takes in a stopped step.
 */
#include "experiment/runs/match_runner.h"

#include <algorithm>

namespace experiment {

// At least 1, or blocks of more than 4000 games would give steps of none and the match would never
// advance. Blocks of 24 games give 166.
std::int64_t MatchConfig::stepBlocks() const noexcept {
    return std::max<std::int64_t>(1, kMatchStepGames / field.blockSize());
}

SprtSums sprtSums(const PairedBlocks& p) noexcept { return {p.blocks, p.diffHalf, p.diffSquares}; }

MatchOutcome playMatch(const MatchConfig& c, BlockPlayer& player, const MatchState& from,
                       const MatchHooks& hooks) {
    MatchOutcome out;
    out.state = from;
    out.shown = from.total;
    // Tested before any play, so a match resumed after its decision plays nothing more.
    out.test = sprtState(c.sprt, sprtSums(out.shown), c.scale());
    const auto decided = [&] {
        return c.sequential && out.test.decision != SprtDecision::Continue;
    };
    while (out.state.nextBlock < c.field.blocks && !decided()) {
        if (hooks.play.cancel != nullptr && hooks.play.cancel->load()) {
            out.cancelled = true;
            break;
        }
        const std::int64_t first = out.state.nextBlock;
        const std::int64_t last = std::min(first + c.stepBlocks(), c.field.blocks);
        const PairedBlocks step =
            playPaired(player, c.field, c.candidate, c.baseline, first, last, hooks.play);
        out.shown.merge(step);
        out.test = sprtState(c.sprt, sprtSums(out.shown), c.scale());
        // The state stays at the start of the stopped step; a resume replays that step whole and
        // counts no block twice.
        if (step.cancelled) {
            out.cancelled = true;
            out.shown.cancelled = true;
            break;
        }
        out.state.total.merge(step);
        out.state.nextBlock = last;
        out.state.looks.push_back(sprtSums(out.state.total));
        if (hooks.onStep) hooks.onStep(out.state, out.test);
    }
    return out;
}

}  // namespace experiment
