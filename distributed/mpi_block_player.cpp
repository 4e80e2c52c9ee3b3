#include "distributed/mpi_block_player.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "distributed/protocol/order.h"
#include "distributed/protocol/stop_word.h"
#include "experiment/core/stop_signals.h"
#include "experiment/stats/sums_counts.h"

namespace distributed {

namespace {

using experiment::PlayOptions;
using experiment::RangeResult;
using experiment::RunConfig;
using experiment::RunSums;

constexpr int kRoot = 0;
constexpr int kGatherTag = 1;
// How often a playing rank looks at the reductions under way; a stop reaches every rank
// within a few of these.
constexpr std::chrono::milliseconds kTick{20};
// Waiting ranks look this often whether the next step has come, instead of spinning a
// core in a blocking call while rank 0 writes or computes.
constexpr std::chrono::milliseconds kIdlePoll{1};

// Waits for a nonblocking operation, sleeping between looks.
void idleWait(MPI_Request& request) {
    int done = 0;
    for (MPI_Test(&request, &done, MPI_STATUS_IGNORE); !done;
         MPI_Test(&request, &done, MPI_STATUS_IGNORE))
        std::this_thread::sleep_for(kIdlePoll);
}

// Every rank takes part in the same broadcast; rank 0 gives the order.
Order broadcastOrder(MPI_Comm comm, const Order* order) {
    OrderWords words{};
    if (order != nullptr) words = encodeOrder(*order);
    MPI_Request request;
    MPI_Ibcast(words.data(), static_cast<int>(words.size()), MPI_INT64_T, kRoot, comm, &request);
    idleWait(request);
    return decodeOrder(words);
}

// The blocks of rank `rank` out of `ranks`: one contiguous share each, the first
// (count % ranks) shares one block longer.
struct Share {
    std::int64_t first = 0, last = 0;
};
Share shareOf(const Order& o, int rank, int ranks) {
    const std::int64_t count = std::max<std::int64_t>(0, o.last - o.first);
    const std::int64_t base = count / ranks, extra = count % ranks;
    Share s;
    s.first = o.first + rank * base + std::min<std::int64_t>(rank, extra);
    s.last = s.first + base + (rank < extra ? 1 : 0);
    return s;
}

// The periodic reductions while the ranks play: games played, ranks finished, stop
// requests. Every rank starts the next round once the last one is over and showed a rank
// still playing, so all ranks take part in the same rounds and leave after the same one.
class Rounds {
public:
    Rounds(MPI_Comm comm, int ranks) : comm_(comm), ranks_(ranks) {}
    Rounds(const Rounds&) = delete;
    Rounds& operator=(const Rounds&) = delete;

    // Starts a round, or looks whether the one under way is over; true once a round has
    // shown every rank finished.
    bool poll(std::int64_t gamesDone, bool finished, std::int64_t stopWord) {
        if (allFinished_) return true;
        if (request_ == MPI_REQUEST_NULL) {
            sent_ = {gamesDone, finished ? 1 : 0, stopWord};
            MPI_Iallreduce(sent_.data(), summed_.data(), 3, MPI_INT64_T, MPI_SUM, comm_, &request_);
        }
        int done = 0;
        MPI_Test(&request_, &done, MPI_STATUS_IGNORE);
        if (!done) return false;
        lastTotal_ = summed_[0];
        lastMine_ = sent_[0];
        stopSeen_ = stopSeen_ || summed_[2] > 0;
        if (summed_[2] > 0 && stopSignal_ == 0) stopSignal_ = signalOfStops(summed_[2]);
        allFinished_ = summed_[1] == ranks_;
        return allFinished_;
    }
    // The games of all ranks: the last round's total with this rank's own count fresh.
    std::int64_t gamesOfAll(std::int64_t gamesDone) const {
        return lastTotal_ - lastMine_ + gamesDone;
    }
    bool stopSeen() const { return stopSeen_; }
    int stopSignal() const { return stopSignal_; }

private:
    MPI_Comm comm_;
    int ranks_;
    MPI_Request request_ = MPI_REQUEST_NULL;
    std::array<std::int64_t, 3> sent_{}, summed_{};
    std::int64_t lastTotal_ = 0, lastMine_ = 0;  // of the last round completed
    bool stopSeen_ = false, allFinished_ = false;
    int stopSignal_ = 0;
};

// Sends or receives bytes in pieces whose size fits MPI's int counts.
constexpr std::size_t kPiece = std::size_t{1} << 26;
void sendBytes(const void* data, std::size_t bytes, int to, MPI_Comm comm) {
    const auto* p = static_cast<const char*>(data);
    for (std::size_t at = 0; at < bytes; at += kPiece)
        MPI_Send(p + at, static_cast<int>(std::min(kPiece, bytes - at)), MPI_BYTE, to, kGatherTag,
                 comm);
}
void receiveBytes(void* data, std::size_t bytes, int from, MPI_Comm comm) {
    auto* p = static_cast<char*>(data);
    for (std::size_t at = 0; at < bytes; at += kPiece)
        MPI_Recv(p + at, static_cast<int>(std::min(kPiece, bytes - at)), MPI_BYTE, from, kGatherTag,
                 comm, MPI_STATUS_IGNORE);
}

// Rank 0 collects every rank's part of a per-block array into `whole` (the order's
// blocks, `perBlock` elements each), in block order; the other ranks send theirs. All
// ranks run the same binary on the same kind of machine, so the records travel as bytes.
template <class T>
void gatherInOrder(std::vector<T>& whole, const std::vector<T>& mine, std::int64_t perBlock,
                   const Order& o, int rank, int ranks, MPI_Comm comm) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (rank != kRoot) {
        sendBytes(mine.data(), mine.size() * sizeof(T), kRoot, comm);
        return;
    }
    std::copy(mine.begin(), mine.end(), whole.begin());  // rank 0's share comes first
    for (int r = 1; r < ranks; ++r) {
        const Share s = shareOf(o, r, ranks);
        receiveBytes(whole.data() + (s.first - o.first) * perBlock,
                     static_cast<std::size_t>((s.last - s.first) * perBlock) * sizeof(T), r, comm);
    }
}

// What went wrong on a rank, added up over all ranks after play.
enum Failure : std::size_t { kNoMemory, kOtherFailure, kFailures };

// Plays this rank's share of a play order while taking part in the rounds, then adds up
// the sums of all ranks and gathers what is kept. On rank 0, `whole` receives the
// result of the order's blocks (its kept arrays already sized) and `progress` is told
// the games of all ranks; the other ranks pass neither.
void carryOut(MPI_Comm comm, const Order& order, const std::atomic<bool>* stop,
              const std::function<void(std::int64_t)>& progress,
              std::chrono::milliseconds progressInterval, RangeResult* whole) {
    int rank = 0, ranks = 1;
    MPI_Comm_rank(comm, &rank);
    MPI_Comm_size(comm, &ranks);
    const Share share = shareOf(order, rank, ranks);

    const auto stopAsked = [&] { return stop != nullptr && stop->load(); };
    // A stop asked before this order, or during a share shorter than a tick, still stops
    // this rank at once; the rounds carry it to the others.
    std::atomic<bool> cancel{stopAsked()};
    Rounds rounds(comm, ranks);
    auto lastShown = std::chrono::steady_clock::now();
    const auto tick = [&](std::int64_t gamesDone, bool finished) {
        const bool over =
            rounds.poll(gamesDone, finished, stopWordOf(stopAsked(), experiment::stopSignal()));
        if (rounds.stopSeen()) cancel.store(true);
        const auto now = std::chrono::steady_clock::now();
        if (progress && (over || now - lastShown >= progressInterval)) {
            progress(rounds.gamesOfAll(gamesDone));
            lastShown = now;
        }
        return over;
    };

    PlayOptions options;
    options.threads = order.threads;
    options.cancel = &cancel;
    options.keepGames = order.keepGames;
    options.keepBlocks = order.keepBlocks;
    options.progressInterval = kTick;
    options.progress = [&](std::int64_t gamesDone) { tick(gamesDone, false); };

    RangeResult mine;
    std::array<std::int64_t, kFailures> failures{};
    try {
        mine = experiment::playBlocks(order.config, share.first, share.last, options);
    } catch (const std::bad_alloc&) {
        ++failures[kNoMemory];
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessarix-batch: process %d of the job: %s\n", rank, e.what());
        ++failures[kOtherFailure];
    }
    const std::int64_t gamesDone = mine.blocksCompleted * order.config.blockSize();
    while (!tick(gamesDone, true)) std::this_thread::sleep_for(kIdlePoll);

    // One reduction: the sums, the blocks completed, whether any rank was cut short,
    // and the failures. Every rank learns the failures, so all skip the gathering alike.
    std::vector<std::int64_t> words;
    if (mine.sums.players == 0) mine.sums = RunSums(order.config.players);
    experiment::visitCounts(mine.sums, [&](std::int64_t& count) { words.push_back(count); });
    words.push_back(mine.blocksCompleted);
    words.push_back(mine.cancelled ? 1 : 0);
    for (std::int64_t f : failures) words.push_back(f);
    MPI_Allreduce(MPI_IN_PLACE, words.data(), static_cast<int>(words.size()), MPI_INT64_T, MPI_SUM,
                  comm);
    const std::int64_t* failed = &words[words.size() - kFailures];
    if (failed[kNoMemory] + failed[kOtherFailure] > 0) {
        if (whole == nullptr) return;
        if (failed[kNoMemory] > 0) throw std::bad_alloc();
        throw std::runtime_error("a process of the job failed while playing");
    }

    if (order.keepGames) {
        std::vector<experiment::GameRecord> none;
        gatherInOrder(whole != nullptr ? whole->games : none, mine.games, order.config.blockSize(),
                      order, rank, ranks, comm);
    }
    if (order.keepBlocks) {
        std::vector<std::int32_t> noPoints;
        std::vector<std::uint8_t> noDone, noCut;
        gatherInOrder(whole != nullptr ? whole->blockPoints : noPoints, mine.blockPoints,
                      order.config.players, order, rank, ranks, comm);
        gatherInOrder(whole != nullptr ? whole->blockDone : noDone, mine.blockDone, 1, order, rank,
                      ranks, comm);
        gatherInOrder(whole != nullptr ? whole->blockCut : noCut, mine.blockCut, 1, order, rank,
                      ranks, comm);
    }
    if (whole == nullptr) return;
    // A stop that reached another rank stops this program as if it had come here.
    if (rounds.stopSeen() && !stopAsked()) experiment::noteStop(rounds.stopSignal());
    std::size_t at = 0;
    whole->sums = RunSums(order.config.players);
    experiment::visitCounts(whole->sums, [&](std::int64_t& count) { count = words[at++]; });
    whole->blocksCompleted = words[at++];
    whole->cancelled = words[at++] > 0;
}

}  // namespace

MpiBlockPlayer::MpiBlockPlayer(MPI_Comm comm) : comm_(comm) {
    int size = 1;
    MPI_Comm_size(comm, &size);
    size_ = size;
}

RangeResult MpiBlockPlayer::play(const RunConfig& config, std::int64_t first, std::int64_t last,
                                 const PlayOptions& options) {
    Order order;
    order.kind = OrderKind::kPlay;
    order.config = config;
    order.first = first;
    order.last = last;
    order.threads = options.threads;
    order.keepGames = options.keepGames;
    order.keepBlocks = options.keepBlocks;

    // Room for everything kept before any rank plays, so a run too large for memory
    // fails at once rather than after the games.
    const std::int64_t count = std::max<std::int64_t>(0, last - first);
    RangeResult whole;
    whole.first = first;
    whole.last = last;
    if (options.keepGames) whole.games.resize(static_cast<std::size_t>(count * config.blockSize()));
    if (options.keepBlocks) {
        whole.blockPoints.resize(static_cast<std::size_t>(count * config.players));
        whole.blockDone.resize(static_cast<std::size_t>(count));
        whole.blockCut.resize(static_cast<std::size_t>(count));
    }

    broadcastOrder(comm_, &order);
    carryOut(comm_, order, options.cancel, options.progress, options.progressInterval, &whole);
    return whole;
}

void MpiBlockPlayer::release(int status) {
    Order order;
    order.kind = OrderKind::kRelease;
    order.status = status;
    broadcastOrder(comm_, &order);
}

int serveBlocks(MPI_Comm comm, const std::atomic<bool>* stop) {
    for (;;) {
        const Order order = broadcastOrder(comm, nullptr);
        if (order.kind == OrderKind::kRelease) return order.status;
        carryOut(comm, order, stop, {}, {}, nullptr);
    }
}

}  // namespace distributed
