#pragma once
// The checkpoint of a batch run: its configuration, the next block to play and the exact
// sums of the blocks before it. That is the run's whole state: a resumed run plays on
// from the next block and adds up to exactly the uninterrupted result.

#include <optional>
#include <string>
#include <string_view>

#include "experiment/core/checkpoint_format.h"
#include "experiment/core/run_config.h"
#include "experiment/runs/run_runner.h"

namespace experiment {

inline constexpr CheckpointKind kRunCheckpoint{"run", 2, "run checkpoint", "run"};

std::string runCheckpointText(const RunConfig& config, const RunState& state);

struct ParsedRunCheckpoint {
    std::optional<RunState> state;
    std::string error;  // why the bytes are refused, when state is empty
};

// Refused when the bytes are no run checkpoint, are damaged or do not add up, or were
// written for another configuration (the first setting that differs is named).
ParsedRunCheckpoint parseRunCheckpoint(std::string_view bytes, const RunConfig& config);

}  // namespace experiment
