#pragma once
// tessarix-batch tune: searches the six weights that score most against a field, checks
// the result on fresh games, and hands it on (one line, a trace, a plot, a settings file).

#include "experiment/block_player.h"

namespace cli {

// argv[0] is the subcommand's name. Plays through `player`; returns the exit status.
int tuneMain(int argc, const char* const* argv, experiment::BlockPlayer& player);

}  // namespace cli
