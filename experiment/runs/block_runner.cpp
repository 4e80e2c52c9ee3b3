#include "experiment/runs/block_runner.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/game.h"
#include "experiment/core/board.h"
#include "experiment/core/player_failures.h"
#include "experiment/players/ext_player.h"

namespace experiment {

namespace {

// Who plays each seat (1..N) of a game: the move values the engine plays it by, and the
// strategy (0..N-1) whose chooser chooses its moves if the strategy has one.
constexpr std::int32_t kNoChooser = -1;  // the seat plays by its move values alone
struct Seating {
    engine::PerPlayer<engine::TMoveValues> values{};
    engine::PerPlayer<std::int32_t> strategy{};
};

// A thread's board and a chooser of each strategy that has one: game after game with no
// allocation and no setting up beyond the engine's own new game.
class Table {
public:
    explicit Table(const RunConfig& config)
        : board_(config.players, config.placement), maxRounds_(config.maxRounds) {
        for (const Strategy& s : config.strategies)
            choosers_.push_back(s.kind ? s.kind->makeChooser() : nullptr);
    }

    // Plays one game; nothing when `cancel` was set during it (the board looks at it
    // every few ten thousand turn steps, so a stop never waits for a game of millions of
    // rounds, and after every decision, which a chooser told to stop may have hurried).
    std::optional<GameOutcome> play(std::uint64_t seed, const Seating& seats,
                                    const std::atomic<bool>* cancel) {
        board_.newGame(seed, seats.values, maxRounds_);
        const engine::GameState& state = board_.state();
        const std::int32_t n = state.PlayerCount;
        Board::Seats deciders = 0;
        for (std::int32_t p = 1; p <= n; ++p) {
            seatChooser_[p] =
                seats.strategy[p] == kNoChooser ? nullptr : choosers_[seats.strategy[p]].get();
            if (seatChooser_[p] != nullptr) deciders |= Board::seat(p);
        }
        GameOutcome out;
        try {
            return playOn(seed, n, deciders, cancel);
        } catch (const PlayerFailure& f) {
            // The game ends as failed, its block left out; the player's process has ended
            // and a fresh one starts at its next decision.
            out.failedStrategy = seats.strategy[state.PlayerNo];
            out.failure = static_cast<std::int32_t>(f.kind());
            countFailure(f.what());
            return out;
        }
    }

private:
    std::optional<GameOutcome> playOn(std::uint64_t seed, std::int32_t n, Board::Seats deciders,
                                      const std::atomic<bool>* cancel) {
        const engine::GameState& state = board_.state();
        GameOutcome out;
        for (;;) {
            switch (board_.advance(deciders, 2, cancel)) {
                case Board::Event::Decision: {
                    const Board::Decision& d = board_.decision();
                    board_.decide(seatChooser_[state.PlayerNo]->choose(
                        state, d.choice, mixSeed(seed, d.number), cancel));
                    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                        return std::nullopt;
                    break;
                }
                case Board::Event::Over:
                    out.rounds = state.AllMoves;
                    for (std::int32_t p = 1; p <= n; ++p) out.points[p] = state.Result[p];
                    return out;
                case Board::Event::Cut:
                    out.cut = true;
                    out.rounds = maxRounds_;
                    return out;
                case Board::Event::Stopped:
                    return std::nullopt;
            }
        }
    }

    Board board_;
    std::int64_t maxRounds_;
    std::vector<std::unique_ptr<MoveChooser>> choosers_;  // by strategy
    engine::PerPlayer<MoveChooser*> seatChooser_{};
};

Seating seatsOf(const RunConfig& c, std::int32_t gameInBlock) {
    Seating seats;
    for (std::int32_t s = 1; s <= c.players; ++s) {
        seats.strategy[s] = strategyAt(s, gameInBlock, c.players);
        seats.values[s] = c.strategies[seats.strategy[s]].values;
    }
    return seats;
}

}  // namespace

std::int32_t availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

RangeResult playBlocks(const RunConfig& config, std::int64_t first, std::int64_t last,
                       const PlayOptions& options) {
    const std::int32_t n = config.players;
    const std::int32_t size = config.blockSize();
    const std::int64_t count = std::max<std::int64_t>(0, last - first);

    RangeResult result;
    result.first = first;
    result.last = last;
    result.sums = RunSums(n);
    if (options.keepGames) result.games.resize(static_cast<std::size_t>(count * size));
    for (GameRecord& g : result.games) g.rounds = -1;
    if (options.keepBlocks) {
        result.blockPoints.resize(static_cast<std::size_t>(count * n));
        result.blockDone.resize(static_cast<std::size_t>(count));
        result.blockCut.resize(static_cast<std::size_t>(count));
    }

    std::vector<Seating> seatings;
    for (std::int32_t k = 0; k < size; ++k) seatings.push_back(seatsOf(config, k));

    const std::int32_t threads = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(options.threads > 0 ? options.threads : availableCores(), 1,
                                 std::max<std::int64_t>(count, 1)));
    // Small enough chunks that the threads finish together, large enough that handing
    // them out costs nothing.
    const std::int64_t chunk = std::clamp<std::int64_t>(count / (threads * 64), 1, 256);
    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> gamesDone{0};
    std::vector<RunSums> partial(static_cast<std::size_t>(threads), RunSums(n));
    std::vector<std::int64_t> completed(static_cast<std::size_t>(threads), 0);
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));

    std::mutex mutex;
    std::condition_variable finishedSignal;
    std::int32_t finished = 0;

    const auto cancelled = [&] {
        return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
    };

    // A team of one plays on the calling thread, which then shows the progress between
    // games: a caller that keeps threads of its own (a tournament playing many tables at
    // once) starts none per call.
    const bool inCaller = threads == 1;
    auto lastReport = std::chrono::steady_clock::now();
    const auto reportNow = [&] {
        if (!options.progress) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport < options.progressInterval) return;
        lastReport = now;
        options.progress(gamesDone.load(std::memory_order_relaxed));
    };

    // Plays chunks until none is left or the run is cancelled.
    const auto play = [&](std::int32_t t) {
        Table table(config);
        std::vector<GameOutcome> block(static_cast<std::size_t>(size));
        for (;;) {
            const std::int64_t from = next.fetch_add(chunk, std::memory_order_relaxed);
            if (from >= count) break;
            const std::int64_t to = std::min(from + chunk, count);
            for (std::int64_t b = from; b < to; ++b) {
                for (std::int32_t k = 0; k < size; ++k) {
                    if (cancelled()) return;
                    const std::int64_t game = (first + b) * size + k;
                    const std::uint64_t seed = gameSeed(config, game);
                    std::optional<GameOutcome> outcome =
                        table.play(seed, seatings[k], options.cancel);
                    if (!outcome) return;
                    block[k] = *outcome;
                    gamesDone.fetch_add(1, std::memory_order_relaxed);
                    if (inCaller) reportNow();
                    if (options.keepGames) {
                        GameRecord& r = result.games[b * size + k];
                        r.seed = seed;
                        r.rounds = block[k].rounds;
                        r.cut = block[k].cut;
                        for (std::int32_t s = 1; s <= n; ++s)
                            r.halfPoints[s - 1] =
                                static_cast<std::int8_t>(toHalfPoints(block[k].points[s]));
                    }
                }
                partial[t].addBlock(block);
                ++completed[t];
                if (options.keepBlocks) {
                    result.blockDone[b] = true;
                    for (std::int32_t k = 0; k < size; ++k) {
                        // A block in which a player failed is left out as a cut one is.
                        result.blockCut[b] |=
                            static_cast<std::uint8_t>(block[k].cut || block[k].failedStrategy >= 0);
                        for (std::int32_t s = 1; s <= n; ++s)
                            result.blockPoints[b * n + strategyAt(s, k, n)] +=
                                static_cast<std::int32_t>(toHalfPoints(block[k].points[s]));
                    }
                }
            }
        }
    };
    const auto work = [&](std::int32_t t) {
        try {
            play(t);
        } catch (...) {
            errors[t] = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        ++finished;
        finishedSignal.notify_all();
    };

    std::vector<std::thread> workers;
    if (inCaller) work(0);
    for (std::int32_t t = 0; t < threads && !inCaller; ++t) workers.emplace_back(work, t);
    if (!inCaller) {
        std::unique_lock lock(mutex);
        while (!finishedSignal.wait_for(lock, options.progressInterval,
                                        [&] { return finished == threads; })) {
            if (options.progress) {
                lock.unlock();
                options.progress(gamesDone.load(std::memory_order_relaxed));
                lock.lock();
            }
        }
    }
    for (std::thread& w : workers) w.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);

    for (std::int32_t t = 0; t < threads; ++t) {
        result.sums.merge(partial[t]);
        result.blocksCompleted += completed[t];
    }
    result.cancelled = result.blocksCompleted < count;
    if (options.progress) options.progress(gamesDone.load(std::memory_order_relaxed));
    return result;
}

}  // namespace experiment
