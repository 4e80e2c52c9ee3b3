// tessarix-batch: experiments with Tessarix games from the command line; started by an
// MPI launcher, one process of a job that shares the games among its processes.

#include <cstdio>
#include <string_view>

#include "cli/batch_command.h"
#include "cli/launcher.h"
#include "cli/match_command.h"
#include "cli/train_command.h"
#include "cli/tune_command.h"
#include "experiment/block_player.h"
#if TESSARIX_MPI
#include "cli/mpi_job.h"
#endif

namespace {

// The subcommand asked for, its games played by `player`.
int subcommand(int argc, char** argv, experiment::BlockPlayer& player) {
    if (argc > 1 && std::string_view(argv[1]) == "tune")
        return cli::tuneMain(argc - 1, argv + 1, player);
    if (argc > 1 && std::string_view(argv[1]) == "train") {
        // Every process would train the same model and write the same files.
        if (player.processes() > 1) {
            std::fputs("tessarix-batch train: runs in one process; start it without mpirun\n",
                       stderr);
            return 2;
        }
        return cli::trainMain(argc - 1, argv + 1);
    }
    if (argc > 1 && std::string_view(argv[1]) == "match")
        return cli::matchMain(argc - 1, argv + 1, player);
    return cli::batchMain(argc, argv, player);
}

}  // namespace

int main(int argc, char** argv) {
    if (cli::startedByMpiLauncher()) {
#if TESSARIX_MPI
        return cli::runAsMpiJob(
            [&](experiment::BlockPlayer& player) { return subcommand(argc, argv, player); });
#else
        // Every process would play the whole run and write the same files.
        std::fputs(
            "tessarix-batch: built without MPI (TESSARIX_MPI=OFF); start it without "
            "mpirun or srun\n",
            stderr);
        return 2;
#endif
    }
    experiment::LocalBlockPlayer player;
    return subcommand(argc, argv, player);
}
