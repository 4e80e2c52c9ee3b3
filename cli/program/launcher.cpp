#include "cli/program/launcher.h"

#include <cstdlib>
#include <initializer_list>

namespace cli {

bool startedByMpiLauncher() {
    // Open MPI's own launcher, and the PMIx and PMI of a scheduler's launcher.
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
        if (std::getenv(name) != nullptr) return true;
    return false;
}

}  // namespace cli
