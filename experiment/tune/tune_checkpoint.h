#pragma once
// The checkpoint of a tuning run: its configuration and every evaluation answered so far,
// each with the weights and seed group it answered. Together with the determinism of the
// search that is its whole state: a resumed run replays the answers, checking each
// question, and then plays on. The answers only ever grow, so the checkpoint is appended
// to (see checkpoint_format.h): a write costs the answers it adds, not the whole file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/core/checkpoint_format.h"
#include "experiment/tune/tune_config.h"

namespace experiment {

inline constexpr CheckpointKind kTuneCheckpoint{"tune", 3, "tuning checkpoint", "run", true};

// Everything that decides the search's course (not the validation): a resume must find
// it unchanged.
CheckpointKey tuneCheckpointKey(const TuneConfig& config);

// The checkpoint of a run as its answers come.
class TuneCheckpoint {
public:
    explicit TuneCheckpoint(const TuneConfig& config);
    // Adds the answers beyond those it holds (`answered` begins with those); the whole
    // checkpoint.
    const std::string& update(const std::vector<Evaluation>& answered);

private:
    const TuneConfig& config_;
    GrowingCheckpoint file_;
    std::size_t held_ = 0;
};

// The checkpoint of these answers in one piece.
std::string checkpointText(const TuneConfig& config, const std::vector<Evaluation>& answered);

struct ParsedCheckpoint {
    std::optional<std::vector<Evaluation>> answered;
    std::string error;  // why the bytes are refused, when answered is empty
};

// The answers of a checkpoint written for `config`; refused when the bytes are no
// checkpoint, are damaged or edited, or were written for another configuration (the
// error then names the first setting that differs, with both values).
ParsedCheckpoint parseCheckpoint(std::string_view bytes, const TuneConfig& config);

}  // namespace experiment
