#pragma once
// A run's blocks shared among the processes (ranks) of an MPI job. Rank 0 drives: its
// play() tells every rank which run and blocks to play, plays its own share on its
// threads, and adds up the exact sums of all ranks, so the result is the one a single
// process gives, whatever the number of ranks and threads. The other ranks wait in
// serveBlocks() for the next order until rank 0 releases them.
//
// Each rank takes one contiguous share, so the games and block points that rank 0
// gathers arrive in order. While they play, the ranks add up their games and any stop
// request in small periodic reductions: rank 0 shows the games of all, and a stop seen
// by one rank (Ctrl-C, a termination request) stops all, each keeping its completed
// blocks. Ranks that get no block (more ranks than blocks) take part with nothing.

#include <mpi.h>

#include <atomic>
#include <cstdint>

#include "experiment/runs/block_player.h"

namespace distributed {

class MpiBlockPlayer final : public experiment::BlockPlayer {
public:
    // On rank 0 of `comm`, whose other ranks are in serveBlocks().
    explicit MpiBlockPlayer(MPI_Comm comm);

    // As playBlocks; every rank plays on options.threads threads. Throws std::bad_alloc
    // when the games or block points to keep do not fit, before any rank plays.
    experiment::RangeResult play(const experiment::RunConfig& config, std::int64_t first,
                                 std::int64_t last,
                                 const experiment::PlayOptions& options) override;
    std::int32_t processes() const noexcept override { return size_; }

    // Ends the other ranks' serveBlocks(), which return `status`.
    void release(int status);

private:
    MPI_Comm comm_;
    std::int32_t size_ = 1;
};

// A rank other than 0: plays the share of every order from rank 0 until released;
// returns the status rank 0 released it with. `stop` is this process's stop request.
int serveBlocks(MPI_Comm comm, const std::atomic<bool>* stop);

}  // namespace distributed
