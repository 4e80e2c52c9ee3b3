#pragma once
// tessarix-batch train: trains the learned player's model (net:FILE) on its own games and
// draws its learning curve against a fixed field.

#include "experiment/runs/block_player.h"

namespace cli {

// argv[0] is the subcommand's name; returns the exit status. Training plays on this
// process's threads alone: its batches are too short to share out across a job.
int trainMain(int argc, const char* const* argv);

}  // namespace cli
