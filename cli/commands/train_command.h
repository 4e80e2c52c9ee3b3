#pragma once
// tessarix-batch train: trains the learned player's model (net:FILE) on its own games and
// draws its learning curve against a fixed field. It plays on this process's threads
// alone: its batches are too short to share out across a job.

#include <memory>

#include "cli/context/command.h"

namespace cli {

std::unique_ptr<Command> makeTrainCommand();

}  // namespace cli
