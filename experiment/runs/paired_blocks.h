#pragma once
// Two strategies compared in the same chair: the run is played twice on the same block
// seeds against the same field, once with strategy 1 (seat 1 at the start of every block)
// being `a` and once being `b`. With rotation each plays every seat on the same dice, so
// the block difference of their points is a sample in which the luck of the dice largely
// cancels; blocks with their own seeds make independent samples.

#include <cstdint>

#include "engine/types.h"
#include "experiment/runs/block_player.h"
#include "experiment/stats/statistics.h"

namespace experiment {

// Sums over the blocks that both plays completed without a cut game, in half points of
// strategy 1 per block.
struct PairedBlocks {
    std::int64_t blocks = 0;
    std::int64_t aHalf = 0, aSquares = 0;
    std::int64_t bHalf = 0, bSquares = 0;
    std::int64_t diffHalf = 0, diffSquares = 0;  // a minus b
    std::int64_t cutBlocks = 0;                  // left out: a game cut in either play
    bool cancelled = false;

    void merge(const PairedBlocks& other) noexcept;
};

// Plays blocks [first, last) of `config` with a and then with b as its first strategy.
PairedBlocks playPaired(BlockPlayer& player, RunConfig config, const Strategy& a, const Strategy& b,
                        std::int64_t first, std::int64_t last, const PlayOptions& options);

// Points per game: of a, of b, and a minus b, with 95 % intervals over the blocks of
// `field`, within what is possible (pointsPerGame, difference).
Interval meanOfA(const PairedBlocks& p, const RunConfig& field) noexcept;
Interval meanOfB(const PairedBlocks& p, const RunConfig& field) noexcept;
Interval meanDifference(const PairedBlocks& p, const RunConfig& field) noexcept;

}  // namespace experiment
