#pragma once
// tessarix-batch match: a candidate strategy against a baseline in the same chair against
// the same field, on the same block seeds, until a sequential test decides or for a fixed
// number of games.

#include "experiment/block_player.h"

namespace cli {

// argv[0] is the subcommand's name. Plays through `player`; returns the exit status.
int matchMain(int argc, const char* const* argv, experiment::BlockPlayer& player);

}  // namespace cli
