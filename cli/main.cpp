// tessarix-batch: experiments with Tessarix games from the command line; started by an
// MPI launcher, one process of a job that shares the games among its processes.

#include <cstdio>

#include "cli/batch_command.h"
#include "cli/launcher.h"
#if TESSARIX_MPI
#include "cli/mpi_job.h"
#endif

int main(int argc, char** argv) {
    if (cli::startedByMpiLauncher()) {
#if TESSARIX_MPI
        return cli::mpiBatchMain(argc, argv);
#else
        // Every process would play the whole run and write the same files.
        std::fputs(
            "tessarix-batch: built without MPI (TESSARIX_MPI=OFF); start it without "
            "mpirun or srun\n",
            stderr);
        return 2;
#endif
    }
    return cli::batchMain(argc, argv);
}
