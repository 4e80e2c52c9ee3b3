#pragma once
// tessarix-batch as one process of an MPI job (started by mpirun, or srun under a
// scheduler). Rank 0 is the program as a user knows it: it parses and checks the
// command line, prints and writes everything, and has the games played by all ranks;
// the other ranks only play. Bad input is refused by rank 0 alone, before any rank
// plays, and every rank then ends with the same status.

namespace cli {

// Returns this process's exit status, the same on every rank.
int mpiBatchMain(int argc, const char* const* argv);

}  // namespace cli
