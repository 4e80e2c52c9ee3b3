#pragma once
// A match: a candidate strategy against a baseline in the same chair against the same
// field on the same block seeds (see paired_blocks.h), looked at after every step of a
// fixed number of blocks, so the point where a sequential test stops does not depend on
// threads or processes. Its state is the exact sums of the steps completed and the next
// block: a match resumed from it ends exactly as the uninterrupted one.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/types.h"
#include "experiment/runs/block_player.h"
#include "experiment/runs/paired_blocks.h"
#include "experiment/stats/sprt.h"

namespace experiment {

// Games of each side between two looks of the test.
inline constexpr std::int64_t kMatchStepGames = 4000;

struct MatchConfig {
    RunConfig field;  // strategies[0] is the chair; blocks: the most to play
    Strategy candidate, baseline;
    bool sequential = true;  // else a fixed number of blocks
    SprtParameters sprt;

    std::int64_t stepBlocks() const noexcept;
    // The test's samples are block differences in half points of the chair: this scale
    // makes them points per game.
    double scale() const noexcept { return 0.5 / field.blockSize(); }
};

struct MatchState {
    PairedBlocks total;          // of the blocks [0, nextBlock) (cut ones left out)
    std::int64_t nextBlock = 0;  // the steps before it are complete
    // The difference's sums after each complete step, the course of the match; those
    // before a resume are missing when its checkpoint did not keep them.
    std::vector<SprtSums> looks;
};

SprtSums sprtSums(const PairedBlocks& p) noexcept;

struct MatchHooks {
    PlayOptions play;  // threads, cancel, progress (games of this step, both sides)
    // After every complete step: the state to keep for a resume.
    std::function<void(const MatchState&, const SprtState&)> onStep;
};

struct MatchOutcome {
    MatchState state;    // what a resume continues from
    PairedBlocks shown;  // every block completed, the stopped step's too
    SprtState test;      // of `shown`
    bool cancelled = false;
};

MatchOutcome playMatch(const MatchConfig& config, BlockPlayer& player, const MatchState& from,
                       const MatchHooks& hooks);

}  // namespace experiment
