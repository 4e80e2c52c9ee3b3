#pragma once
// --checkpoint and --resume, the same for every command that keeps its state: a
// checkpoint of this very run found at --checkpoint is continued, anything else there is
// refused and left as it is; --resume continues from a checkpoint that must exist and
// writes on into it (or into --checkpoint when both are given).

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <string_view>

namespace cli {

class Context;

struct CheckpointOptions {
    std::string checkpoint, resume;
};

// `what` names the state in the help ("the run's exact sums").
void declareCheckpointOptions(CLI::App& app, CheckpointOptions& o, const std::string& what);

struct CheckpointPlan {
    std::string path;         // where the checkpoints go; empty: none
    std::string resumedFrom;  // the file continued from; empty: a fresh start
};

// Reads the checkpoint to continue from through `read` (the bytes, and whether to keep the
// state they hold; returns why they are refused, or empty) and registers the checkpoint
// as an output. Throws BadInput naming the option.
CheckpointPlan planCheckpoint(Context& context, const CheckpointOptions& o,
                              const std::function<std::string(std::string_view, bool)>& read);

}  // namespace cli
