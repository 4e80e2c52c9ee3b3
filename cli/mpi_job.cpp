#include "cli/mpi_job.h"

#include <mpi.h>

#include <cstdio>
#include <exception>

#include "cli/mpi_block_player.h"
#include "cli/stop_signals.h"

namespace cli {

int runAsMpiJob(const std::function<int(experiment::BlockPlayer&)>& program) {
    // Only the thread that called MPI_Init_thread calls MPI; the playing threads never do.
    int provided = 0;
    MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
    if (provided < MPI_THREAD_FUNNELED) {
        std::fputs("tessarix-batch: the MPI library cannot run alongside threads\n", stderr);
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    // A launcher passes Ctrl-C and termination requests on to every rank (Open MPI's
    // mpirun as SIGTERM, then SIGKILL a second later; Slurm after its KillWait): each
    // rank finishes its games under way and rank 0 writes what was completed.
    catchStopSignals();

    int status = 0;
    if (rank == 0) {
        MpiBlockPlayer player(MPI_COMM_WORLD);
        try {
            status = program(player);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessarix-batch: %s; the job is ended\n", e.what());
            MPI_Abort(MPI_COMM_WORLD, 1);
        }
        player.release(status);
    } else {
        status = serveBlocks(MPI_COMM_WORLD, stopRequested());
    }
    MPI_Finalize();
    return status;
}

}  // namespace cli
