#pragma once
// Who plays a run's blocks: this process on its threads, or a job of several processes
// that share them out and add up their exact sums. The batch command and the tuner ask
// through this interface, so neither needs to know where the games are played, and a
// result does not depend on it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "experiment/runs/block_runner.h"
#include "experiment/runs/process_team.h"

namespace experiment {

class BlockPlayer {
public:
    virtual ~BlockPlayer() = default;
    // Plays the blocks [first, last) of a valid run, as playBlocks does.
    virtual RangeResult play(const RunConfig& config, std::int64_t first, std::int64_t last,
                             const PlayOptions& options) = 0;
    // How many processes share the blocks, each on options.threads threads.
    virtual std::int32_t processes() const noexcept { return 1; }
    // Whether play() may be called from several threads at once (a tournament then plays
    // many tables side by side, each call on one thread).
    virtual bool concurrent() const noexcept { return false; }
    // Work that is no run of blocks, which every process does its share of (training):
    // `work` runs here with the team of the job's processes while the others carry out
    // the task registered as `task` with `order`. Alone, `work` runs with a team of one.
    virtual void together(std::string_view task, const std::string& order,
                          const std::function<void(ProcessTeam&)>& work) {
        (void)task;
        (void)order;
        ProcessTeam alone;
        work(alone);
    }
};

// This process alone, on options.threads threads.
class LocalBlockPlayer final : public BlockPlayer {
public:
    RangeResult play(const RunConfig& config, std::int64_t first, std::int64_t last,
                     const PlayOptions& options) override {
        return playBlocks(config, first, last, options);
    }
    bool concurrent() const noexcept override { return true; }
};

}  // namespace experiment
