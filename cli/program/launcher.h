#pragma once
// Whether this process was started by an MPI launcher (mpirun, or srun under a
// scheduler) as one process of a job. Known without MPI itself: the launchers name each
// process's rank in its environment.

namespace cli {

bool startedByMpiLauncher();

}  // namespace cli
