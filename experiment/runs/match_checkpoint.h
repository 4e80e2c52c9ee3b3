#pragma once
// The checkpoint of a match: its configuration, the next block and the exact paired sums
// of the steps before it; a resumed match continues exactly as the uninterrupted one.

#include <optional>
#include <string>
#include <string_view>

#include "experiment/core/checkpoint_format.h"
#include "experiment/runs/match_runner.h"

namespace experiment {

inline constexpr CheckpointKind kMatchCheckpoint{"match", 2, "match checkpoint", "run"};

std::string matchCheckpointText(const MatchConfig& config, const MatchState& state);

struct ParsedMatchCheckpoint {
    std::optional<MatchState> state;
    std::string error;  // why the bytes are refused, when state is empty
};

ParsedMatchCheckpoint parseMatchCheckpoint(std::string_view bytes, const MatchConfig& config);

}  // namespace experiment
