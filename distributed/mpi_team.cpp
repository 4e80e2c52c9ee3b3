#include "distributed/mpi_team.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "distributed/mpi_waiting.h"
#include "distributed/protocol/stop_word.h"
#include "experiment/core/stop_signals.h"

namespace distributed {

namespace {

// A team's exchanges come once a batch, every few milliseconds, and the ranks wait at
// each only for the slowest one's share: they keep looking for longer before they sleep.
constexpr std::chrono::milliseconds kEager{50};

void allReduce(void* data, std::size_t count, MPI_Datatype type, MPI_Op op, MPI_Comm comm) {
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("too much to exchange among the processes at once");
    MPI_Request request;
    MPI_Iallreduce(MPI_IN_PLACE, data, static_cast<int>(count), type, op, comm, &request);
    idleWait(request, Patience(kEager));
}

}  // namespace

MpiTeam::MpiTeam(MPI_Comm comm, const std::atomic<bool>* stop) : comm_(comm), stop_(stop) {
    int rank = 0, size = 1;
    MPI_Comm_rank(comm, &rank);
    MPI_Comm_size(comm, &size);
    rank_ = rank;
    size_ = size;
}

std::int64_t MpiTeam::stopWord() const {
    return stopWordOf(stop_ != nullptr && stop_->load(), experiment::stopSignal());
}

bool MpiTeam::stopSeen(std::int64_t jobWord) const {
    if (jobWord == 0) return false;
    if (stop_ == nullptr || !stop_->load()) experiment::noteStop(signalOfStops(jobWord));
    return true;
}

bool MpiTeam::sum(std::span<std::int64_t> counts) {
    counts_.assign(counts.begin(), counts.end());
    counts_.push_back(stopWord());
    allReduce(counts_.data(), counts_.size(), MPI_INT64_T, MPI_SUM, comm_);
    std::copy(counts_.begin(), counts_.end() - 1, counts.begin());
    return stopSeen(counts_.back());
}

bool MpiTeam::merge(std::span<std::uint32_t> words) {
    // A stop word does not fit an or of 32 bits: a Ctrl-C sets one bit, any other stop
    // another, which is all the job's status needs.
    const std::int64_t mine = stopWord();
    words_.assign(words.begin(), words.end());
    words_.push_back(mine == 0 ? 0u : mine < (std::int64_t{1} << kTermShift) ? 1u : 2u);
    allReduce(words_.data(), words_.size(), MPI_UINT32_T, MPI_BOR, comm_);
    std::copy(words_.begin(), words_.end() - 1, words.begin());
    const std::uint32_t job = words_.back();
    return stopSeen(job == 0 ? 0 : stopWordOf(true, (job & 2u) != 0 ? SIGTERM : SIGINT));
}

}  // namespace distributed
