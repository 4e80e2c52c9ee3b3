// tessarix-batch: experiments with Tessarix games from the command line; started by an
// MPI launcher, one process of a job that shares the games among its processes.

#include <cstdio>

#include "cli/program/command_registry.h"
#include "cli/program/launcher.h"
#include "experiment/core/stop_signals.h"
#include "experiment/runs/block_player.h"
#if TESSARIX_MPI
#include "distributed/mpi_job.h"
#endif

int main(int argc, char** argv) {
    if (cli::startedByMpiLauncher()) {
#if TESSARIX_MPI
        return distributed::runAsMpiJob(
            [&](experiment::BlockPlayer& player) { return cli::runProgram(argc, argv, player); });
#else
        // Every process would play the whole run and write the same files.
        std::fputs(
            "tessarix-batch: built without MPI (TESSARIX_MPI=OFF); start it without "
            "mpirun or srun\n",
            stderr);
        return 2;
#endif
    }
    // Every command stops the same way: the first Ctrl-C or termination request lets the
    // games under way finish and the completed ones be reported; a second ends at once.
    experiment::catchStopSignals();
    experiment::LocalBlockPlayer player;
    return cli::runProgram(argc, argv, player);
}
