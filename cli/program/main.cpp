// tessarix-batch: experiments with Tessarix games from the command line; started by an
// MPI launcher, one process of a job that shares the games among its processes.

#include <cstdio>
#include <string_view>

#include "cli/commands/train_command.h"
#include "cli/program/command_registry.h"
#include "cli/program/launcher.h"
#include "experiment/core/stop_signals.h"
#include "experiment/runs/block_player.h"
#if TESSARIX_MPI
#include "distributed/mpi_job.h"
#endif

namespace {

// Training keeps its own parser until it joins the registry: its batches are too short to
// share out across a job, so it plays on this process alone.
int program(int argc, char** argv, experiment::BlockPlayer& player) {
    if (argc > 1 && std::string_view(argv[1]) == "train") {
        // Every process would train the same model and write the same files.
        if (player.processes() > 1) {
            std::fputs("tessarix-batch train: runs in one process; start it without mpirun\n",
                       stderr);
            return 2;
        }
        return cli::trainMain(argc - 1, argv + 1);
    }
    return cli::runProgram(argc, argv, player);
}

}  // namespace

int main(int argc, char** argv) {
    if (cli::startedByMpiLauncher()) {
#if TESSARIX_MPI
        return distributed::runAsMpiJob(
            [&](experiment::BlockPlayer& player) { return program(argc, argv, player); });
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
    return program(argc, argv, player);
}
