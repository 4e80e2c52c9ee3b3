#include "distributed/mpi_block_player.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "distributed/mpi_team.h"
#include "distributed/mpi_waiting.h"
#include "distributed/protocol/chunks.h"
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
constexpr int kAskTag = 2;    // a rank asks rank 0 for its next chunk (no content)
constexpr int kChunkTag = 3;  // rank 0's answer: the chunk's first and last block
// How often a playing rank looks at the reductions under way; a stop reaches every rank
// within a few of these.
constexpr std::chrono::milliseconds kTick{20};
// How often rank 0 answers the asks that came while its threads play: a rank asks as it
// starts a chunk, and even the last, smallest chunks take longer than this.
constexpr std::chrono::milliseconds kServeInterval{1};

// Every rank takes part in the same broadcast; rank 0 gives the order.
Order broadcastOrder(MPI_Comm comm, const Order* order) {
    OrderWords words{};
    if (order != nullptr) words = encodeOrder(*order);
    MPI_Request request;
    MPI_Ibcast(words.data(), static_cast<int>(words.size()), MPI_INT64_T, kRoot, comm, &request);
    idleWait(request);
    return decodeOrder(words);
}

// A task's name and order, after its order: the length, then the bytes.
std::string broadcastText(MPI_Comm comm, const std::string* text) {
    std::int64_t length = text != nullptr ? static_cast<std::int64_t>(text->size()) : 0;
    MPI_Request request;
    MPI_Ibcast(&length, 1, MPI_INT64_T, kRoot, comm, &request);
    idleWait(request);
    if (length < 0 || length > std::numeric_limits<int>::max())
        throw std::runtime_error("a damaged order from rank 0: a task's text of " +
                                 std::to_string(length) + " bytes");
    std::string bytes =
        text != nullptr ? *text : std::string(static_cast<std::size_t>(length), '\0');
    MPI_Ibcast(bytes.data(), static_cast<int>(length), MPI_CHAR, kRoot, comm, &request);
    idleWait(request);
    return bytes;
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

// Rank 0's side of the chunks: answers every ask that has come from the dispenser.
class ChunkServer {
public:
    ChunkServer(MPI_Comm comm, ChunkDispenser& dispenser) : comm_(comm), dispenser_(dispenser) {}

    void serve() {
        for (;;) {
            int asked = 0;
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, kAskTag, comm_, &asked, &status);
            if (!asked) return;
            MPI_Recv(nullptr, 0, MPI_BYTE, status.MPI_SOURCE, kAskTag, comm_, MPI_STATUS_IGNORE);
            const BlockRange chunk = dispenser_.next(status.MPI_SOURCE);
            const std::array<std::int64_t, 2> answer{chunk.first, chunk.last};
            // The asking rank posted its receive before it asked.
            MPI_Send(answer.data(), 2, MPI_INT64_T, status.MPI_SOURCE, kChunkTag, comm_);
        }
    }

private:
    MPI_Comm comm_;
    ChunkDispenser& dispenser_;
};

// The other ranks' side: at most one ask under way, whose answer is awaited before the
// rank leaves the order, so no ask is ever left over for the next.
class ChunkAsker {
public:
    explicit ChunkAsker(MPI_Comm comm) : comm_(comm) {}
    ChunkAsker(const ChunkAsker&) = delete;
    ChunkAsker& operator=(const ChunkAsker&) = delete;

    void ask() {
        MPI_Irecv(answer_.data(), 2, MPI_INT64_T, kRoot, kChunkTag, comm_, &request_);
        MPI_Send(nullptr, 0, MPI_BYTE, kRoot, kAskTag, comm_);
    }
    // Whether no answer is outstanding; then answer() holds the last.
    bool answered() {
        int done = 0;
        MPI_Test(&request_, &done, MPI_STATUS_IGNORE);
        return done != 0;
    }
    BlockRange answer() const { return {answer_[0], answer_[1]}; }

private:
    MPI_Comm comm_;
    MPI_Request request_ = MPI_REQUEST_NULL;
    std::array<std::int64_t, 2> answer_{};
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
// All ranks run the same binary on the same kind of machine, so records travel as bytes.
template <class T>
void sendVector(const std::vector<T>& v, int to, MPI_Comm comm) {
    static_assert(std::is_trivially_copyable_v<T>);
    sendBytes(v.data(), v.size() * sizeof(T), to, comm);
}
template <class T>
void receiveVector(std::vector<T>& v, std::size_t count, int from, MPI_Comm comm) {
    static_assert(std::is_trivially_copyable_v<T>);
    v.resize(count);
    receiveBytes(v.data(), count * sizeof(T), from, comm);
}

// Rank 0 puts what every rank kept of its chunks into `whole`, in block order; the other
// ranks send theirs: the number of chunks, the chunks, then each kept array.
void gatherKept(RangeResult* whole, const PlayedChunks& mine, const Order& o, int rank, int ranks,
                MPI_Comm comm) {
    const std::int32_t players = o.config.players, size = o.config.blockSize();
    if (rank != kRoot) {
        const std::int64_t chunks = static_cast<std::int64_t>(mine.chunks.size());
        sendBytes(&chunks, sizeof chunks, kRoot, comm);
        sendVector(mine.chunks, kRoot, comm);
        if (o.keepGames) sendVector(mine.games, kRoot, comm);
        if (o.keepBlocks) {
            sendVector(mine.blockPoints, kRoot, comm);
            sendVector(mine.blockDone, kRoot, comm);
            sendVector(mine.blockCut, kRoot, comm);
        }
        return;
    }
    placeInto(*whole, mine, players, size);
    for (int r = 1; r < ranks; ++r) {
        std::int64_t chunks = 0;
        receiveBytes(&chunks, sizeof chunks, r, comm);
        PlayedChunks part(players);
        receiveVector(part.chunks, static_cast<std::size_t>(chunks), r, comm);
        std::int64_t blocks = 0;
        for (const BlockRange& c : part.chunks) blocks += c.size();
        const auto n = [&](std::int64_t perBlock) {
            return static_cast<std::size_t>(blocks * perBlock);
        };
        if (o.keepGames) receiveVector(part.games, n(size), r, comm);
        if (o.keepBlocks) {
            receiveVector(part.blockPoints, n(players), r, comm);
            receiveVector(part.blockDone, n(1), r, comm);
            receiveVector(part.blockCut, n(1), r, comm);
        }
        placeInto(*whole, part, players, size);
    }
}

// What went wrong on a rank, added up over all ranks after play.
enum Failure : std::size_t { kNoMemory, kOtherFailure, kFailures };

// Plays chunks of a play order until none is left or the job stops, while taking part in
// the rounds (and on rank 0 answering the others' asks), then adds up the sums of all
// ranks and gathers what is kept. On rank 0, `whole` receives the result of the order's
// blocks (its kept arrays already sized, its games marked not played), `progress` is
// told the games of all ranks and `blockSeconds` how long one of its threads took for a
// block; the other ranks pass none of them.
void carryOut(MPI_Comm comm, const Order& order, const std::atomic<bool>* stop,
              const std::function<void(std::int64_t)>& progress,
              std::chrono::milliseconds progressInterval, RangeResult* whole,
              double* blockSeconds) {
    int rank = 0, ranks = 1;
    MPI_Comm_rank(comm, &rank);
    MPI_Comm_size(comm, &ranks);
    const bool root = rank == kRoot;
    const std::int32_t size = order.config.blockSize();

    // Chunks go in proportion to the threads a rank plays on, which may differ by node.
    std::int32_t threads = order.threads > 0 ? order.threads : experiment::availableCores();
    std::vector<std::int32_t> threadsOf(static_cast<std::size_t>(ranks));
    MPI_Allgather(&threads, 1, MPI_INT32_T, threadsOf.data(), 1, MPI_INT32_T, comm);
    // Every rank works out the first chunks alone, the r-th going to rank r, so all start
    // at once; rank 0's dispenser goes on from there.
    ChunkDispenser dispenser({order.first, order.last}, threadsOf, order.leastBlocksPerThread);
    BlockRange firstChunk;
    for (int r = 0; r < ranks; ++r) {
        const BlockRange chunk = dispenser.next(r);
        if (r == rank) firstChunk = chunk;
    }
    ChunkServer server(comm, dispenser);
    ChunkAsker asker(comm);

    const auto stopAsked = [&] { return stop != nullptr && stop->load(); };
    // A stop asked before this order, or during a chunk shorter than a tick, still stops
    // this rank at once; the rounds carry it to the others.
    std::atomic<bool> cancel{stopAsked()};
    Rounds rounds(comm, ranks);
    auto lastShown = std::chrono::steady_clock::now();
    const auto tick = [&](std::int64_t gamesDone, bool finished) {
        const bool over =
            rounds.poll(gamesDone, finished, stopWordOf(stopAsked(), experiment::stopSignal()));
        if (rounds.stopSeen() || stopAsked()) cancel.store(true);
        if (root) {
            if (cancel.load()) dispenser.close();
            server.serve();
        }
        const auto now = std::chrono::steady_clock::now();
        if (progress && (over || now - lastShown >= progressInterval)) {
            progress(rounds.gamesOfAll(gamesDone));
            lastShown = now;
        }
        return over;
    };

    PlayedChunks mine(order.config.players);
    mine.sums = RunSums(order.config);  // every rank sums as many counts, its chunks or none
    std::int64_t gamesBefore = 0;       // of the chunks completed
    PlayOptions options;
    options.threads = order.threads;
    options.cancel = &cancel;
    options.keepGames = order.keepGames;
    options.keepBlocks = order.keepBlocks;
    options.progressInterval = root ? kServeInterval : kTick;
    options.progress = [&](std::int64_t gamesDone) { tick(gamesBefore + gamesDone, false); };

    // After the first, rank 0 takes its chunks straight from the dispenser; another rank
    // takes the answer to its last ask, which it made as it began the chunk before.
    bool started = false;
    const auto nextChunk = [&]() -> BlockRange {
        if (!started) {
            started = true;
            return firstChunk;
        }
        if (root) return cancel.load() ? BlockRange{} : dispenser.next(kRoot);
        for (Patience patience; !asker.answered(); patience.pause()) tick(gamesBefore, false);
        return asker.answer();
    };

    std::array<std::int64_t, kFailures> failures{};
    std::chrono::steady_clock::duration playing{};
    try {
        for (;;) {
            const BlockRange chunk = nextChunk();
            if (chunk.empty() || cancel.load()) break;
            if (!root) asker.ask();
            const auto start = std::chrono::steady_clock::now();
            const RangeResult played =
                experiment::playBlocks(order.config, chunk.first, chunk.last, options);
            playing += std::chrono::steady_clock::now() - start;
            mine.add(played);
            gamesBefore += played.blocksCompleted * size;
            if (played.cancelled) break;
        }
    } catch (const std::bad_alloc&) {
        ++failures[kNoMemory];
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessarix-batch: process %d of the job: %s\n", rank, e.what());
        ++failures[kOtherFailure];
    }
    if (root && failures[kNoMemory] + failures[kOtherFailure] > 0) dispenser.close();
    if (blockSeconds != nullptr && mine.blocksCompleted > 0)
        *blockSeconds = std::chrono::duration<double>(playing).count() * threads /
                        static_cast<double>(mine.blocksCompleted);
    // An answer still to come is taken (and its chunk left unplayed) before leaving.
    for (Patience patience; !asker.answered(); patience.pause()) tick(gamesBefore, false);
    for (Patience patience; !tick(gamesBefore, true);) patience.pause();

    // One reduction: the sums, the blocks completed and the failures. Every rank learns
    // the failures, so all skip the gathering alike.
    std::vector<std::int64_t> words;
    experiment::visitCounts(mine.sums, [&](std::int64_t& count) { words.push_back(count); });
    words.push_back(mine.blocksCompleted);
    for (std::int64_t f : failures) words.push_back(f);
    MPI_Allreduce(MPI_IN_PLACE, words.data(), static_cast<int>(words.size()), MPI_INT64_T, MPI_SUM,
                  comm);
    const std::int64_t* failed = &words[words.size() - kFailures];
    if (failed[kNoMemory] + failed[kOtherFailure] > 0) {
        if (whole == nullptr) return;
        if (failed[kNoMemory] > 0) throw std::bad_alloc();
        throw std::runtime_error("a process of the job failed while playing");
    }

    if (order.keepGames || order.keepBlocks) gatherKept(whole, mine, order, rank, ranks, comm);
    if (whole == nullptr) return;
    // A stop that reached another rank stops this program as if it had come here.
    if (rounds.stopSeen() && !stopAsked()) experiment::noteStop(rounds.stopSignal());
    std::size_t at = 0;
    whole->sums = RunSums(order.config);
    experiment::visitCounts(whole->sums, [&](std::int64_t& count) { count = words[at++]; });
    whole->blocksCompleted = words[at++];
    whole->cancelled = whole->blocksCompleted < std::max<std::int64_t>(0, order.last - order.first);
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
    order.leastBlocksPerThread = leastBlocksPerThread(blockSeconds_);

    // Room for everything kept before any rank plays, so a run too large for memory
    // fails at once rather than after the games.
    const std::int64_t count = std::max<std::int64_t>(0, last - first);
    RangeResult whole;
    whole.first = first;
    whole.last = last;
    if (options.keepGames) {
        whole.games.resize(static_cast<std::size_t>(count * config.blockSize()));
        for (experiment::GameRecord& g : whole.games) g.rounds = -1;  // until a rank sends it
    }
    if (options.keepBlocks) {
        whole.blockPoints.resize(static_cast<std::size_t>(count * config.players));
        whole.blockDone.resize(static_cast<std::size_t>(count));
        whole.blockCut.resize(static_cast<std::size_t>(count));
    }

    broadcastOrder(comm_, &order);
    carryOut(comm_, order, options.cancel, options.progress, options.progressInterval, &whole,
             &blockSeconds_);
    return whole;
}

void MpiBlockPlayer::together(std::string_view task, const std::string& order,
                              const std::function<void(experiment::ProcessTeam&)>& work) {
    Order o;
    o.kind = OrderKind::kTask;
    broadcastOrder(comm_, &o);
    const std::string text = std::string(task) + "\n" + order;
    broadcastText(comm_, &text);
    MpiTeam team(comm_, experiment::stopRequested());
    try {
        work(team);
    } catch (const experiment::TeamFailure&) {
        throw;  // every rank has left the task
    } catch (const std::exception& e) {
        // The other ranks may wait in an exchange that this one will never join.
        std::fprintf(stderr, "tessarix-batch: %s; the job is ended\n", e.what());
        std::fflush(stderr);
        MPI_Abort(comm_, 1);
    }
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
        if (order.kind == OrderKind::kTask) {
            const std::string text = broadcastText(comm, nullptr);
            const std::size_t end = text.find('\n');
            const std::string name = text.substr(0, end);
            const experiment::TeamTask* task = experiment::findTeamTask(name);
            if (end == std::string::npos || task == nullptr)
                throw std::runtime_error("a damaged order from rank 0: no such task '" + name +
                                         "'");
            MpiTeam team(comm, stop);
            try {
                (*task)(std::string_view(text).substr(end + 1), team, stop);
            } catch (const experiment::TeamFailure& f) {
                // Every rank has left the task; rank 0 reports that one failed.
                int rank = 0;
                MPI_Comm_rank(comm, &rank);
                if (!f.reason().empty())
                    std::fprintf(stderr, "tessarix-batch: process %d of the job: %s\n", rank,
                                 f.reason().c_str());
            }
            continue;
        }
        carryOut(comm, order, stop, {}, {}, nullptr, nullptr);
    }
}

}  // namespace distributed
