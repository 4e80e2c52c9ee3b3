#pragma once
// tessarix-batch as one process of an MPI job (started by mpirun, or srun under a
// scheduler). Rank 0 is the program as a user knows it: it parses and checks the
// command line, prints and writes everything, and has the games played by all ranks;
// the other ranks only play. Bad input is refused by rank 0 alone, before any rank
// plays, and every rank then ends with the same status.

#include <functional>

#include "experiment/runs/block_player.h"

namespace distributed {

// Runs `program` on rank 0 with a player that shares the games among all ranks, while
// the other ranks serve it; returns the program's exit status on every rank.
int runAsMpiJob(const std::function<int(experiment::BlockPlayer&)>& program);

}  // namespace distributed
