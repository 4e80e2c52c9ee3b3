#pragma once
// A run's blocks shared among the processes (ranks) of an MPI job. Rank 0 drives: its
// play() tells every rank which run and blocks to play, hands the blocks out in chunks
// as the ranks ask for them (playing chunks of its own meanwhile), and adds up the exact
// sums of all ranks, so the result is the one a single process gives, whatever the
// number of ranks and threads and whoever played which chunk. The other ranks wait in
// serveBlocks() for the next order until rank 0 releases them.
//
// Every rank works out its first chunk alone, so all start at once; after that a rank
// asks for its next chunk as it starts one, so the answer is there when it is needed,
// and a rank on a busy node simply asks less often. While they play, the ranks add
// up their games and any stop request in small periodic reductions: rank 0 shows the
// games of all, and a stop seen by one rank (Ctrl-C, a termination request) stops all,
// each keeping its completed blocks. At the end each rank sends what the order keeps
// (games, block points) of its chunks, which rank 0 puts in block order.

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
    // Every rank carries out the task with an MpiTeam; an error outside the team's
    // agreed failures ends the job, as the other ranks may be waiting for this one.
    void together(std::string_view task, const std::string& order,
                  const std::function<void(experiment::ProcessTeam&)>& work) override;

    // Ends the other ranks' serveBlocks(), which return `status`.
    void release(int status);

private:
    MPI_Comm comm_;
    std::int32_t size_ = 1;
    // How long one thread of rank 0 took for a block in the last order (0: no order
    // yet), which sets how small the chunks of the next may be.
    double blockSeconds_ = 0;
};

// A rank other than 0: plays chunks of every order from rank 0 until released; returns
// the status rank 0 released it with. `stop` is this process's stop request.
int serveBlocks(MPI_Comm comm, const std::atomic<bool>* stop);

}  // namespace distributed
