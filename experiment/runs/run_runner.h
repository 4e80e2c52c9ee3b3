#pragma once
// A run played in segments of whole blocks, one after the other: after each segment its
// games are handed on in game order (to be written as they come, so a run of any length
// keeps only one segment in memory) and the exact sums of the segments completed are a
// state to resume from. The sums do not depend on how the blocks were cut into segments,
// threads or processes, so a resumed run gives exactly the uninterrupted result.

#include <cstdint>
#include <functional>

#include "experiment/runs/block_player.h"
#include "experiment/stats/run_sums.h"

namespace experiment {

struct RunState {
    RunSums sums;  // of the blocks [0, nextBlock)
    std::int64_t nextBlock = 0;
};

struct RunHooks {
    PlayOptions play;  // threads, cancel, progress (games of the whole run so far)
    bool keepGames = false;
    // After every segment, the stopped one too: its games (rounds -1 for a game not
    // played), the first of them being game `firstGame` of the run.
    std::function<void(std::int64_t firstGame, const std::vector<GameRecord>& games)> onGames;
    // After every complete segment: the state to keep for a resume.
    std::function<void(const RunState&)> onSegment;
    std::int64_t segmentGames = 1 << 16;  // about; whole blocks
};

struct RunOutcome {
    RunState state;                    // what a resume continues from
    RunSums sums;                      // every block completed, the stopped segment's too
    std::int64_t blocksCompleted = 0;  // the same, counted ones and those left out as cut
    bool cancelled = false;
};

RunOutcome playRun(const RunConfig& config, BlockPlayer& player, const RunState& from,
                   const RunHooks& hooks);

}  // namespace experiment
