#pragma once
// The processes of an MPI job as a team (see experiment/runs/process_team.h): each
// exchange is one all-reduce, which also carries every rank's stop request, so that a
// stop that reached one rank reaches all at the same exchange.
//
// A share-out's first half goes out in fixed shares in proportion to the ranks' threads,
// which every rank works out alone, so that all start at once and with no message; the
// second half goes out as the ranks ask, so that a rank whose games run long, or whose
// node is busy, plays fewer of them: rank 0 hands them out from one counter, its own
// threads taking from it directly, while its main thread answers the others' asks. The
// main thread of every other rank keeps at most one ask under way, for as many items as
// it has threads, made while as many are still queued, so the answer is there before its
// threads run out. A rank asks until it is told there are none left (or tells rank 0 it
// wants no more, once it was asked to stop or its threads have left), so no ask outlives
// the share-out.

#include <mpi.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "experiment/runs/process_team.h"

namespace distributed {

class MpiTeam final : public experiment::ProcessTeam {
public:
    // Every rank of `comm`; `stop` is this process's stop request.
    MpiTeam(MPI_Comm comm, const std::atomic<bool>* stop);

    std::int32_t rank() const noexcept override { return rank_; }
    std::int32_t size() const noexcept override { return size_; }
    bool sum(std::span<std::int64_t> counts) override;
    bool merge(std::span<std::uint32_t> words) override;
    std::exception_ptr shareOut(
        std::int64_t count, std::int32_t threads, const std::atomic<bool>* stop,
        const std::function<bool(std::int64_t, std::int32_t)>& play) override;

private:
    struct Range {
        std::int64_t first = 0, last = 0;
    };
    // Rank 0: plays `mine`, then from `pool`, handing the pool out to the others as well.
    std::exception_ptr handOut(Range mine, Range pool, std::int32_t threads,
                               const std::atomic<bool>* stop,
                               const std::function<bool(std::int64_t, std::int32_t)>& play);
    // The others: plays `mine`, then what rank 0 hands out.
    std::exception_ptr askFor(Range mine, std::int32_t threads, const std::atomic<bool>* stop,
                              const std::function<bool(std::int64_t, std::int32_t)>& play);
    // This rank's stop word (see protocol/stop_word.h).
    std::int64_t stopWord() const;
    // Whether the job's stop word shows a stop; notes it here when it came elsewhere.
    bool stopSeen(std::int64_t jobWord) const;

    MPI_Comm comm_;
    const std::atomic<bool>* stop_;
    std::int32_t rank_ = 0, size_ = 1;
    std::vector<std::int32_t> threadsOf_;  // by rank, once the first share-out asked
    std::vector<std::int64_t> counts_;
    std::vector<std::uint32_t> words_;
};

}  // namespace distributed
