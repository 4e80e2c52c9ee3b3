/*
 * Plays the same blocks once with each of two strategies in the first place and sums their scores
 * block by block. Only blocks that both plays finished uncut enter the sums, which are exact
 * integers, so merging steps in any grouping gives the same totals. The intervals are worked out
 * from those sums alone.
 */
#include "experiment/runs/paired_blocks.h"

namespace experiment {

void PairedBlocks::merge(const PairedBlocks& o) noexcept {
    blocks += o.blocks;
    aHalf += o.aHalf;
    aSquares += o.aSquares;
    bHalf += o.bHalf;
    bSquares += o.bSquares;
    diffHalf += o.diffHalf;
    diffSquares += o.diffSquares;
    cutBlocks += o.cutBlocks;
    cancelled = cancelled || o.cancelled;
}

PairedBlocks playPaired(BlockPlayer& player, RunConfig config, const Strategy& a, const Strategy& b,
                        std::int64_t first, std::int64_t last, const PlayOptions& options) {
    // The pairing below needs the results of every single block, whatever the caller asked to
    // keep; those of single games are not used.
    PlayOptions keep = options;
    keep.keepBlocks = true;
    keep.keepGames = false;
    const std::string name = config.strategies[0].name;
    config.strategies[0] = a;
    config.strategies[0].name = name;
    const RangeResult ra = player.play(config, first, last, keep);
    config.strategies[0] = b;
    config.strategies[0].name = name;
    if (options.progress) {
        // The second play goes on counting after the first one's games.
        const std::int64_t before = (last - first) * config.blockSize();
        // With 10 blocks of 24 games the second play reports from 240 upwards. The reference to
        // options holds because play is called within this function.
        keep.progress = [&options, before](std::int64_t done) { options.progress(before + done); };
    }
    const RangeResult rb = player.play(config, first, last, keep);

    PairedBlocks p;
    p.cancelled = ra.cancelled || rb.cancelled;
    const std::int32_t n = config.players;
    for (std::size_t i = 0; i < ra.blockDone.size(); ++i) {
        // A cancel can leave a block done in one play only; without its partner it gives no
        // difference.
        if (!ra.blockDone[i] || !rb.blockDone[i]) continue;
        if (ra.blockCut[i] || rb.blockCut[i]) {
            ++p.cutBlocks;
            continue;
        }
        // Each block has n entries in a row, and the first is that of strategies[0].
        const std::int64_t x = ra.blockPoints[i * n], y = rb.blockPoints[i * n];
        ++p.blocks;
        p.aHalf += x;
        p.aSquares += x * x;
        p.bHalf += y;
        p.bSquares += y * y;
        p.diffHalf += x - y;
        // Squared per block, as the spread between blocks needs it: x = 5 and y = 8 add -3 and 9.
        p.diffSquares += (x - y) * (x - y);
    }
    return p;
}

// The factor turns half points per block into points per game: 12 half points in a block of 24
// games are 0.25.
Interval meanOfA(const PairedBlocks& p, const RunConfig& field) noexcept {
    return within(blockMean(p.aHalf, p.aSquares, p.blocks, 0.5 / field.blockSize()), 0,
                  mostPointsPerGame(field));
}
Interval meanOfB(const PairedBlocks& p, const RunConfig& field) noexcept {
    return within(blockMean(p.bHalf, p.bSquares, p.blocks, 0.5 / field.blockSize()), 0,
                  mostPointsPerGame(field));
}
// Unlike a single mean this may be negative, so its range reaches as far below zero as above.
Interval meanDifference(const PairedBlocks& p, const RunConfig& field) noexcept {
    const double most = mostPointsPerGame(field);
    return within(blockMean(p.diffHalf, p.diffSquares, p.blocks, 0.5 / field.blockSize()), -most,
                  most);
}

}  // namespace experiment
