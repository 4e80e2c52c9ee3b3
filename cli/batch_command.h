#pragma once
// The program tessarix-batch: parses, plays, shows and writes; returns the exit status.

#include "experiment/block_player.h"

namespace cli {

// The games are played by `player`: this process alone, or the processes of a job.
int batchMain(int argc, const char* const* argv, experiment::BlockPlayer& player);
// This process alone.
int batchMain(int argc, const char* const* argv);

}  // namespace cli
