#include "distributed/mpi_job.h"

#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>

#include "distributed/mpi_block_player.h"
#include "experiment/core/stop_signals.h"

namespace distributed {

namespace {

// The number of processes the launcher says it started; 0 when it does not say. A
// launcher that the MPI library cannot talk to (srun with the wrong --mpi plugin) starts
// every process as a job of its own, and each would play the whole run.
int launchedProcesses() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE", "SLURM_STEP_NUM_TASKS"})
        if (const char* value = std::getenv(name)) return std::atoi(value);
    return 0;
}

}  // namespace

int runAsMpiJob(const std::function<int(experiment::BlockPlayer&)>& program) {
    // Only the thread that called MPI_Init_thread calls MPI; the playing threads never do.
    int provided = 0;
    MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
    if (provided < MPI_THREAD_FUNNELED) {
        std::fputs("tessarix-batch: the MPI library cannot run alongside threads\n", stderr);
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    if (const int started = launchedProcesses(); started > size) {
        std::fprintf(stderr,
                     "tessarix-batch: started as one of %d processes, but MPI joins only %d: the "
                     "launcher and the MPI library do not match (with srun, try --mpi=pmix)\n",
                     started, size);
        MPI_Finalize();
        return 2;
    }
    // A launcher passes Ctrl-C and termination requests on to every rank (Open MPI's
    // mpirun as SIGTERM, then SIGKILL a second later; Slurm after its KillWait): each
    // rank finishes its games under way and rank 0 writes what was completed.
    experiment::catchStopSignals();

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
        try {
            status = serveBlocks(MPI_COMM_WORLD, experiment::stopRequested());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessarix-batch: process %d of the job: %s; the job is ended\n",
                         rank, e.what());
            MPI_Abort(MPI_COMM_WORLD, 1);
        }
    }
    MPI_Finalize();
    return status;
}

}  // namespace distributed
