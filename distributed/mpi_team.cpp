#include "distributed/mpi_team.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>

#include "distributed/protocol/stop_word.h"
#include "experiment/core/stop_signals.h"

namespace distributed {

namespace {

// How a rank waits for an exchange: over and over (yielding its core to any thread that
// wants it) for the 3 ms that the slowest rank's share of a batch rarely outlasts, since
// each step of the exchange moves on only when a rank looks; then every 100 us, so that a
// rank that waits long leaves the cores to the playing ones. Measured with 4 processes
// of 8 000 games (batches of 2.5 ms): looking over and over for only 0.5 ms, the exchange
// took 0.13 to 1.3 ms a batch after the last rank came, for 3 ms 0.05 to 0.1 ms.
class Patience {
public:
    void pause() const {
        if (std::chrono::steady_clock::now() - since_ < std::chrono::milliseconds(3))
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

void allReduce(void* data, std::size_t count, MPI_Datatype type, MPI_Op op, MPI_Comm comm) {
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("too much to exchange among the processes at once");
    MPI_Request request;
    MPI_Iallreduce(MPI_IN_PLACE, data, static_cast<int>(count), type, op, comm, &request);
    int done = 0;
    for (Patience patience; MPI_Test(&request, &done, MPI_STATUS_IGNORE), !done;) patience.pause();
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

std::exception_ptr MpiTeam::shareOut(std::int64_t count, std::int32_t threads,
                                     const std::atomic<bool>* stop,
                                     const std::function<bool(std::int64_t, std::int32_t)>& play) {
    if (size_ == 1) return ProcessTeam::shareOut(count, threads, stop, play);
    // Every rank's threads: each share-out of a task is played on as many.
    if (threadsOf_.empty()) {
        threadsOf_.resize(static_cast<std::size_t>(size_));
        MPI_Allgather(&threads, 1, MPI_INT32_T, threadsOf_.data(), 1, MPI_INT32_T, comm_);
    }
    std::int64_t before = 0, total = 0;
    for (std::int32_t r = 0; r < size_; ++r) {
        if (r < rank_) before += threadsOf_[static_cast<std::size_t>(r)];
        total += threadsOf_[static_cast<std::size_t>(r)];
    }
    // Of every round of `total` items, those that fall to this rank's threads: long and
    // short items alike, if they come sorted.
    std::vector<std::int64_t> mine;
    for (std::int64_t i = 0; i < count; ++i)
        if (i % total >= before && i % total < before + threads) mine.push_back(i);
    std::atomic<std::size_t> next{0};
    return experiment::playTaken(
        [&](std::int64_t& item) {
            const std::size_t at = next.fetch_add(1);
            if (at >= mine.size()) return false;
            item = mine[at];
            return true;
        },
        threads, stop, play);
}

}  // namespace distributed
