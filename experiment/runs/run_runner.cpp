/*
 * Plays the blocks from a starting state up to config.blocks in growing segments and keeps two
 * sums side by side. out.sums takes in whatever the player completed, while out.state moves on
 * only after a segment that was not cancelled, so its sums stay those of the blocks before
 * nextBlock.
 */
#include "experiment/runs/run_runner.h"

#include <algorithm>

namespace experiment {

RunOutcome playRun(const RunConfig& config, BlockPlayer& player, const RunState& from,
                   const RunHooks& hooks) {
    RunOutcome out;
    out.state = from;
    // A fresh state has sums with no players; they are replaced by ones built from this
    // configuration before anything is merged.
    if (out.state.sums.players == 0) out.state.sums = RunSums(config);
    out.sums = out.state.sums;
    out.blocksCompleted = from.nextBlock;
    const std::int32_t size = config.blockSize();
    // Short segments first, so the first games reach their file and the first checkpoint
    // is written soon; then longer ones, up to segmentGames.
    std::int64_t segment =
        std::max<std::int64_t>(1, std::min<std::int64_t>(1024, hooks.segmentGames) / size);
    // With blocks of 4 games and segmentGames 65536 the segments run 256, 512, 1024 and so on up
    // to 16384 blocks.
    const std::int64_t longest = std::max<std::int64_t>(1, hooks.segmentGames / size);
    PlayOptions options = hooks.play;
    options.keepGames = hooks.keepGames;
    while (out.state.nextBlock < config.blocks) {
        if (options.cancel != nullptr && options.cancel->load()) {
            out.cancelled = true;
            break;
        }
        const std::int64_t first = out.state.nextBlock;
        const std::int64_t last = std::min(first + segment, config.blocks);
        segment = std::min(segment * 2, longest);
        if (hooks.play.progress) {
            const std::int64_t before = (first - from.nextBlock) * size;
            options.progress = [&hooks, before](std::int64_t done) {
                hooks.play.progress(before + done);
            };
        }
        const RangeResult r = player.play(config, first, last, options);
        out.sums.merge(r.sums);
        out.blocksCompleted += r.blocksCompleted;
        if (hooks.onGames && hooks.keepGames) hooks.onGames(first * size, r.games);
        // Leaves before the state is touched: a resume replays this segment from its first block,
        // so none of its blocks counts twice.
        if (r.cancelled) {
            out.cancelled = true;
            break;
        }
        out.state.sums.merge(r.sums);
        out.state.nextBlock = last;
        if (hooks.onSegment) hooks.onSegment(out.state);
    }
    return out;
}

}  // namespace experiment
