#pragma once
// Plays the blocks [first, last) of a run on T threads and returns their exact sums.
// Games are handed out in chunks of blocks; every game's dice come from its own seed,
// so the sums do not depend on the thread count or on which process played which
// range: the sums of [0, k) merged with those of [k, blocks) equal those of [0, blocks).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/types.h"
#include "experiment/core/board.h"
#include "experiment/core/run_config.h"
#include "experiment/stats/run_sums.h"

namespace experiment {

// One game as the per-game output shows it.
struct GameRecord {
    std::uint64_t seed = 0;
    std::int64_t rounds = 0;  // -1: not played (the run was stopped before it)
    bool cut = false;
    bool failed = false;  // a player failed in it: it has no points
    std::array<std::int8_t, engine::kMaxPlayers> halfPoints{};  // seat s at s - 1
};

struct PlayOptions {
    // 0: every core this process may use (availableCores()).
    std::int32_t threads = 1;
    // Looked at before every game (and now and then within a long one); once set, the
    // workers leave their blocks unfinished and the result holds the blocks completed.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the calling thread every progressInterval while the workers play, and
    // once at the end, with the games played so far in this range.
    std::function<void(std::int64_t gamesDone)> progress;
    std::chrono::milliseconds progressInterval{200};
    bool keepGames = false;   // fill RangeResult::games
    bool keepBlocks = false;  // fill RangeResult::blockPoints
};

struct RangeResult {
    std::int64_t first = 0, last = 0;  // the blocks asked for
    RunSums sums;                      // of the blocks completed
    std::int64_t blocksCompleted = 0;  // counted ones and those left out as cut
    bool cancelled = false;            // stopped before every block was played
    // keepGames: game (first block's first game + i) at i.
    std::vector<GameRecord> games;
    // keepBlocks: 2 x the points of strategy i in block (first + b) at b * N + i, for
    // sequential tests on block scores; blockDone[b] says whether it was completed and
    // blockCut[b] whether one of its games was cut.
    std::vector<std::int32_t> blockPoints;
    std::vector<std::uint8_t> blockDone;  // bytes: threads write neighbours
    std::vector<std::uint8_t> blockCut;
};

// Plays game `game` (0-based over the run) of a valid run once more, as playBlocks plays
// it, showing `watcher` the board between its steps.
GameOutcome replayGame(const RunConfig& config, std::int64_t game, StepWatcher& watcher);

// The cores this process may run on: a launcher that binds each process of a job to its
// cores (mpirun, srun), or taskset, narrows them below the machine's.
std::int32_t availableCores();

// Plays the blocks first..last-1 of a valid run (see validate()).
RangeResult playBlocks(const RunConfig& config, std::int64_t first, std::int64_t last,
                       const PlayOptions& options);

}  // namespace experiment
