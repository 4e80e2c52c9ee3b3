#pragma once
// How a rank waits for a message or a collective of the job.

#include <mpi.h>

#include <chrono>
#include <thread>

namespace distributed {

// How a waiting rank looks whether the next step has come: over and over at first, since
// a collective passes through the ranks and moves on at each only when it looks, then
// less and less often, down to once a millisecond, instead of spinning a core in a
// blocking call while rank 0 writes or computes.
class Patience {
public:
    void pause() {
        const auto waited = std::chrono::steady_clock::now() - since_;
        if (waited < std::chrono::microseconds(500))
            std::this_thread::yield();
        else if (waited < std::chrono::milliseconds(5))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

// Waits for a nonblocking operation.
inline void idleWait(MPI_Request& request) {
    Patience patience;
    int done = 0;
    for (MPI_Test(&request, &done, MPI_STATUS_IGNORE); !done;
         MPI_Test(&request, &done, MPI_STATUS_IGNORE))
        patience.pause();
}

}  // namespace distributed
