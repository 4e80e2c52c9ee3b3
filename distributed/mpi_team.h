#pragma once
// The processes of an MPI job as a team (see experiment/runs/process_team.h): each
// exchange is one all-reduce, which also carries every rank's stop request, so that a
// stop that reached one rank reaches all at the same exchange.

#include <mpi.h>

#include <atomic>
#include <cstdint>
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

private:
    // This rank's stop word (see protocol/stop_word.h).
    std::int64_t stopWord() const;
    // Whether the job's stop word shows a stop; notes it here when it came elsewhere.
    bool stopSeen(std::int64_t jobWord) const;

    MPI_Comm comm_;
    const std::atomic<bool>* stop_;
    std::int32_t rank_ = 0, size_ = 1;
    std::vector<std::int64_t> counts_;
    std::vector<std::uint32_t> words_;
};

}  // namespace distributed
