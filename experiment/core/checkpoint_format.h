#pragma once
// The text form every checkpoint shares: a head line naming the kind and version, the
// configuration as "name=value" lines (everything that decides the course of the run),
// the state as lines of its own, and "end". A checkpoint is only used for the very
// configuration that wrote it: the first setting that differs is named with both values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace experiment {

std::string checkpointFile(std::string_view head, const std::string& configKey,
                           const std::vector<std::string>& state);

struct CheckpointBody {
    std::optional<std::vector<std::string>> state;  // the lines between the key and "end"
    std::string error;                              // why not, when state is empty
};

// `what` names the kind in the refusal ("tuning checkpoint").
CheckpointBody parseCheckpointFile(std::string_view bytes, std::string_view head,
                                   const std::string& configKey, std::string_view what);

// Whole numbers (0.., or with a sign when `signedValues`) separated by single spaces, the
// whole line; nothing when it is not.
std::optional<std::vector<std::int64_t>> checkpointNumbers(std::string_view line,
                                                           bool signedValues = false);

// The value of "name=value" when the line is one; nothing else.
std::optional<std::string_view> checkpointValue(std::string_view line, std::string_view name);

}  // namespace experiment
