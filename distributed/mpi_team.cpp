#include "distributed/mpi_team.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "distributed/protocol/stop_word.h"
#include "experiment/core/stop_signals.h"

namespace distributed {

namespace {

// How a rank waits for an exchange, or its main thread for asks and answers while its
// threads play: it looks over and over for a moment after something happened, then
// every 50 us. An ask or a step of an exchange waits no longer than that, and the cores
// stay with the playing threads (of this job and of any other work on the machine)
// rather than with ranks that spin while they wait, which on a busy machine slowed
// every rank's games.
class Watch {
public:
    void busy() { since_ = std::chrono::steady_clock::now(); }
    void pause() const {
        if (std::chrono::steady_clock::now() - since_ < std::chrono::microseconds(20))
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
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
    for (Watch watch; MPI_Test(&request, &done, MPI_STATUS_IGNORE), !done;) watch.pause();
}

constexpr int kAskTag = 21;     // how many items a rank wants (0: no more)
constexpr int kAnswerTag = 22;  // the first and last item of its share, empty when none left

bool set(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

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
    const std::int64_t fixed = count / 2;
    const Range mine{fixed * before / total, fixed * (before + threads) / total};
    return rank_ == 0 ? handOut(mine, {fixed, count}, threads, stop, play)
                      : askFor(mine, threads, stop, play);
}

std::exception_ptr MpiTeam::handOut(Range mine, Range pool, std::int32_t threads,
                                    const std::atomic<bool>* stop,
                                    const std::function<bool(std::int64_t, std::int32_t)>& play) {
    std::atomic<std::int64_t> nextMine{mine.first}, next{pool.first};
    std::atomic<bool> played{false};
    std::exception_ptr failure;
    std::thread players([&] {
        failure = experiment::playTaken(
            [&](std::int64_t& item) {
                item = nextMine.fetch_add(1);
                if (item < mine.last) return true;
                item = next.fetch_add(1);
                return item < pool.last;
            },
            threads, stop, play);
        played = true;
    });
    // Until every other rank was told there are no more, and this one's threads are done.
    int told = 0;
    for (Watch watch; told < size_ - 1 || !played.load();) {
        int asked = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, kAskTag, comm_, &asked, &status);
        if (!asked) {
            watch.pause();
            continue;
        }
        watch.busy();
        std::int64_t wanted = 0;
        MPI_Recv(&wanted, 1, MPI_INT64_T, status.MPI_SOURCE, kAskTag, comm_, MPI_STATUS_IGNORE);
        std::array<std::int64_t, 2> share{pool.last, pool.last};
        if (wanted > 0 && !set(stop)) {
            share[0] = std::min(pool.last, next.fetch_add(wanted));
            share[1] = std::min(pool.last, share[0] + wanted);
        }
        if (share[0] == share[1]) ++told;
        MPI_Send(share.data(), 2, MPI_INT64_T, status.MPI_SOURCE, kAnswerTag, comm_);
    }
    players.join();
    return failure;
}

std::exception_ptr MpiTeam::askFor(Range mine, std::int32_t threads, const std::atomic<bool>* stop,
                                   const std::function<bool(std::int64_t, std::int32_t)>& play) {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::int64_t> queue;
    for (std::int64_t i = mine.first; i < mine.last; ++i) queue.push_back(i);
    bool noMore = false;
    std::atomic<bool> played{false};
    std::exception_ptr failure;
    std::thread players([&] {
        failure = experiment::playTaken(
            [&](std::int64_t& item) {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return !queue.empty() || noMore || set(stop); });
                if (queue.empty() || set(stop)) return false;
                item = queue.front();
                queue.pop_front();
                return true;
            },
            threads, stop, play);
        played = true;
    });

    std::array<std::int64_t, 2> share{};
    MPI_Request request = MPI_REQUEST_NULL;
    bool told = false;  // that there are no more
    for (Watch watch; !told;) {
        if (request != MPI_REQUEST_NULL) {
            int done = 0;
            MPI_Test(&request, &done, MPI_STATUS_IGNORE);
            if (done) {
                watch.busy();
                const std::lock_guard lock(mutex);
                for (std::int64_t i = share[0]; i < share[1]; ++i) queue.push_back(i);
                told = share[0] == share[1];
                noMore = told;
                ready.notify_all();
            }
        }
        if (request == MPI_REQUEST_NULL && !told) {
            // Asked to stop, or its threads have left: no more for this rank. Otherwise
            // as many as its threads, once no more than that are queued, so that the
            // answer is there before they run out.
            const bool leaving = set(stop) || played.load();
            std::size_t queued = 0;
            {
                const std::lock_guard lock(mutex);
                queued = queue.size();
            }
            if (leaving || queued <= static_cast<std::size_t>(threads)) {
                const std::int64_t wanted = leaving ? 0 : threads;
                watch.busy();
                MPI_Irecv(share.data(), 2, MPI_INT64_T, 0, kAnswerTag, comm_, &request);
                MPI_Send(&wanted, 1, MPI_INT64_T, 0, kAskTag, comm_);
                continue;
            }
        }
        watch.pause();
    }
    {
        const std::lock_guard lock(mutex);
        ready.notify_all();
    }
    players.join();
    return failure;
}

}  // namespace distributed
