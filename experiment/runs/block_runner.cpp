#include "experiment/runs/block_runner.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/game.h"
#include "experiment/core/board.h"
#include "experiment/core/decision_key.h"
#include "experiment/core/player_failures.h"
#include "experiment/players/ext_player.h"
#include "experiment/runs/hit_watch.h"

namespace experiment {

namespace {

// Unwatched play takes the board's own path, watched play the watched one: chosen once a
// game, not at every step.
struct NoWatcher {};
Board::Event advance(Board& board, Board::Seats deciders, const std::atomic<bool>* cancel,
                     NoWatcher&) {
    return board.advance(deciders, 2, cancel);
}
Board::Event advance(Board& board, Board::Seats deciders, const std::atomic<bool>* cancel,
                     StepWatcher& watcher) {
    return board.advanceWatched(deciders, 2, cancel, watcher);
}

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
    // With a watcher, it is shown the board between the game's steps.
    std::optional<GameOutcome> play(std::uint64_t seed, const Seating& seats,
                                    const std::atomic<bool>* cancel,
                                    StepWatcher* watcher = nullptr) {
        board_.newGame(seed, seats.values, maxRounds_);
        const engine::GameState& state = board_.state();
        const std::int32_t n = state.PlayerCount;
        Board::Seats deciders = 0;
        for (std::int32_t p = 1; p <= n; ++p) {
            seatChooser_[p] =
                seats.strategy[p] == kNoChooser ? nullptr : choosers_[seats.strategy[p]].get();
            if (seatChooser_[p] != nullptr) {
                deciders |= Board::seat(p);
                seatChooser_[p]->newGame(0, state);
            }
        }
        GameOutcome out;
        try {
            if (watcher != nullptr) return playOn(seed, n, deciders, cancel, *watcher);
            NoWatcher none;
            return playOn(seed, n, deciders, cancel, none);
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
    template <class Watcher>
    std::optional<GameOutcome> playOn(std::uint64_t seed, std::int32_t n, Board::Seats deciders,
                                      const std::atomic<bool>* cancel, Watcher& watcher) {
        const engine::GameState& state = board_.state();
        GameOutcome out;
        for (;;) {
            switch (advance(board_, deciders, cancel, watcher)) {
                case Board::Event::Decision: {
                    const Board::Decision& d = board_.decision();
                    board_.decide(seatChooser_[state.PlayerNo]->choose(
                        state, d.choice, decisionKey(seed, d.number), cancel));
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

// The boards one thread plays at once: as many as the choosers that answer many at
// once take (the most of them), else one.
std::int32_t boardsOf(const RunConfig& config) {
    std::int32_t boards = 1;
    for (const Strategy& s : config.strategies)
        if (s.kind) boards = std::max(boards, s.kind->makeChooser()->boards());
    return boards;
}

// A thread's boards played in turn, each to its next choice, and the choices of each
// strategy asked for together.
class ManyTables {
public:
    struct Slot {
        std::unique_ptr<Board> board;
        bool active = false;    // a game is under way
        bool pending = false;   // it waits for a choice
        bool finished = false;  // its game has ended: outcome holds it
        std::int64_t block = 0;
        std::int32_t game = 0;
        std::uint64_t seed = 0;
        const Seating* seats = nullptr;
        Board::Seats deciders = 0;
        GameOutcome outcome;
        HitWatcher hits;  // watches the board when the run keeps a hit map
    };

    ManyTables(const RunConfig& config, std::int32_t boards) : maxRounds_(config.maxRounds) {
        for (const Strategy& s : config.strategies)
            choosers_.push_back(s.kind ? s.kind->makeChooser() : nullptr);
        slots_.resize(static_cast<std::size_t>(boards));
        for (Slot& slot : slots_)
            slot.board = std::make_unique<Board>(config.players, config.placement);
    }

    std::vector<Slot>& slots() noexcept { return slots_; }
    bool idle() const noexcept {
        return std::none_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.active; });
    }

    void begin(Slot& slot, std::uint64_t seed, const Seating& seats) {
        slot.seed = seed;
        slot.seats = &seats;
        slot.board->newGame(seed, seats.values, maxRounds_);
        slot.deciders = 0;
        const auto number = static_cast<std::int32_t>(&slot - slots_.data());
        for (std::int32_t p = 1; p <= slot.board->state().PlayerCount; ++p) {
            MoveChooser* c = chooserAt(slot, p);
            if (c == nullptr) continue;
            slot.deciders |= Board::seat(p);
            c->newGame(number, slot.board->state());
        }
        slot.active = true;
        slot.pending = false;
        slot.outcome = GameOutcome{};
        slot.hits.newGame();
    }

    // Plays every active board to its next choice or its end, then has the choices made;
    // false once `cancel` is seen set (the games under way then do not count). Watched,
    // each board is shown to its slot's hit watcher.
    template <bool watched>
    bool step(const std::atomic<bool>* cancel) {
        for (Slot& slot : slots_) {
            if (!slot.active || slot.pending) continue;
            const engine::GameState& state = slot.board->state();
            NoWatcher none;
            const Board::Event event = [&] {
                if constexpr (watched)
                    return advance(*slot.board, slot.deciders, cancel, slot.hits);
                return advance(*slot.board, slot.deciders, cancel, none);
            }();
            switch (event) {
                case Board::Event::Decision:
                    slot.pending = true;
                    break;
                case Board::Event::Over:
                    slot.outcome.rounds = state.AllMoves;
                    for (std::int32_t p = 1; p <= state.PlayerCount; ++p)
                        slot.outcome.points[p] = state.Result[p];
                    end(slot);
                    break;
                case Board::Event::Cut:
                    slot.outcome.cut = true;
                    slot.outcome.rounds = maxRounds_;
                    end(slot);
                    break;
                case Board::Event::Stopped:
                    return false;
            }
        }
        for (std::size_t strategy = 0; strategy < choosers_.size(); ++strategy) {
            if (!choosers_[strategy]) continue;
            asked_.clear();
            choices_.clear();
            for (Slot& slot : slots_) {
                if (!slot.pending) continue;
                const engine::GameState& state = slot.board->state();
                if (slot.seats->strategy[state.PlayerNo] != static_cast<std::int32_t>(strategy))
                    continue;
                const Board::Decision& d = slot.board->decision();
                asked_.push_back(&slot);
                choices_.push_back({static_cast<std::int32_t>(&slot - slots_.data()), &state,
                                    &d.choice, decisionKey(slot.seed, d.number)});
            }
            if (choices_.empty()) continue;
            indexes_.resize(choices_.size());
            try {
                choosers_[strategy]->chooseAll(choices_, indexes_, cancel);
            } catch (const PlayerFailure& f) {
                // Every game of the request ends as failed, its block left out.
                for (Slot* slot : asked_) {
                    slot->outcome.failedStrategy = static_cast<std::int32_t>(strategy);
                    slot->outcome.failure = static_cast<std::int32_t>(f.kind());
                    end(*slot);
                }
                countFailure(f.what());
                continue;
            }
            for (std::size_t i = 0; i < asked_.size(); ++i) {
                asked_[i]->board->decide(indexes_[i]);
                asked_[i]->pending = false;
            }
        }
        return cancel == nullptr || !cancel->load(std::memory_order_relaxed);
    }

private:
    MoveChooser* chooserAt(const Slot& slot, std::int32_t seat) const {
        const std::int32_t s = slot.seats->strategy[seat];
        return s == kNoChooser ? nullptr : choosers_[static_cast<std::size_t>(s)].get();
    }
    static void end(Slot& slot) {
        slot.active = false;
        slot.pending = false;
        slot.finished = true;
    }

    std::int64_t maxRounds_;
    std::vector<std::unique_ptr<MoveChooser>> choosers_;  // by strategy
    std::vector<Slot> slots_;
    std::vector<Slot*> asked_;
    std::vector<MoveChooser::BoardChoice> choices_;
    std::vector<std::int32_t> indexes_;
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

GameOutcome replayGame(const RunConfig& config, std::int64_t game, StepWatcher& watcher) {
    const std::int32_t k = static_cast<std::int32_t>(game % config.blockSize());
    Table table(config);
    return *table.play(gameSeed(config, game), seatsOf(config, k), nullptr, &watcher);
}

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
    result.sums = RunSums(config);
    if (options.keepGames) result.games.resize(static_cast<std::size_t>(count * size));
    for (GameRecord& g : result.games) g.rounds = -1;
    if (options.keepBlocks) {
        result.blockPoints.resize(static_cast<std::size_t>(count * n));
        result.blockDone.resize(static_cast<std::size_t>(count));
        result.blockCut.resize(static_cast<std::size_t>(count));
    }

    std::vector<Seating> seatings;
    for (std::int32_t k = 0; k < size; ++k) seatings.push_back(seatsOf(config, k));
    const std::int32_t boards = boardsOf(config);

    const std::int32_t threads = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(options.threads > 0 ? options.threads : availableCores(), 1,
                                 std::max<std::int64_t>(count, 1)));
    // Small enough chunks that the threads finish together, large enough that handing
    // them out costs nothing.
    const std::int64_t chunk = std::clamp<std::int64_t>(count / (threads * 64), 1, 256);
    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> gamesDone{0};
    std::vector<RunSums> partial(static_cast<std::size_t>(threads), RunSums(config));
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

    // What a finished game leaves: its record, and its block's share once all are in.
    const auto recordGame = [&](std::int64_t b, std::int32_t k, std::uint64_t seed,
                                const GameOutcome& g) {
        gamesDone.fetch_add(1, std::memory_order_relaxed);
        if (inCaller) reportNow();
        if (!options.keepGames) return;
        GameRecord& r = result.games[b * size + k];
        r.seed = seed;
        r.rounds = g.rounds;
        r.cut = g.cut;
        r.failed = g.failedStrategy >= 0;
        for (std::int32_t s = 1; s <= n; ++s)
            r.halfPoints[s - 1] = static_cast<std::int8_t>(toHalfPoints(g.points[s]));
    };
    const auto finishBlock = [&](std::int32_t t, std::int64_t b,
                                 const std::vector<GameOutcome>& block,
                                 const std::vector<std::vector<Hit>>& hits) {
        partial[t].addBlock(block, hits);
        ++completed[t];
        if (!options.keepBlocks) return;
        result.blockDone[b] = true;
        for (std::int32_t k = 0; k < size; ++k) {
            // A block in which a player failed is left out as a cut one is.
            result.blockCut[b] |=
                static_cast<std::uint8_t>(block[k].cut || block[k].failedStrategy >= 0);
            for (std::int32_t s = 1; s <= n; ++s)
                result.blockPoints[b * n + strategyAt(s, k, n)] +=
                    static_cast<std::int32_t>(toHalfPoints(block[k].points[s]));
        }
    };

    // Plays chunks until none is left or the run is cancelled. Whether the boards are
    // watched for hits is settled here, once for all of a thread's games.
    const auto playOne = [&](std::int32_t t, auto watched) {
        Table table(config);
        std::vector<GameOutcome> block(static_cast<std::size_t>(size));
        std::vector<std::vector<Hit>> hits(watched ? static_cast<std::size_t>(size) : 0);
        HitWatcher watcher;
        for (;;) {
            const std::int64_t from = next.fetch_add(chunk, std::memory_order_relaxed);
            if (from >= count) break;
            const std::int64_t to = std::min(from + chunk, count);
            for (std::int64_t b = from; b < to; ++b) {
                for (std::int32_t k = 0; k < size; ++k) {
                    if (cancelled()) return;
                    const std::uint64_t seed = gameSeed(config, (first + b) * size + k);
                    std::optional<GameOutcome> outcome;
                    if constexpr (watched) {
                        watcher.newGame();
                        outcome = table.play(seed, seatings[k], options.cancel, &watcher);
                        hits[k].swap(watcher.hits());
                    } else {
                        outcome = table.play(seed, seatings[k], options.cancel);
                    }
                    if (!outcome) return;
                    block[k] = *outcome;
                    recordGame(b, k, seed, block[k]);
                }
                finishBlock(t, b, block, hits);
            }
        }
    };
    // The same with many boards in turn, for choosers that answer many at once: every
    // board is played on to its next choice, then the choices are asked for together.
    const auto playMany = [&](std::int32_t t, auto watched) {
        ManyTables tables(config, boards);
        std::int64_t from = 0, to = 0, nextBlock = 0;
        std::int32_t nextGame = size;
        // The next game of the chunks this thread takes; false when none is left.
        const auto take = [&](std::int64_t& b, std::int32_t& k) {
            if (nextGame == size) {
                if (nextBlock == to) {
                    from = next.fetch_add(chunk, std::memory_order_relaxed);
                    if (from >= count) return false;
                    to = std::min(from + chunk, count);
                    nextBlock = from;
                }
                ++nextBlock;
                nextGame = 0;
            }
            b = nextBlock - 1;
            k = nextGame++;
            return true;
        };
        struct OpenBlock {
            std::vector<GameOutcome> games;
            std::vector<std::vector<Hit>> hits;
            std::int32_t left = 0;
        };
        std::map<std::int64_t, OpenBlock> open;
        for (;;) {
            for (ManyTables::Slot& slot : tables.slots()) {
                if (slot.active || cancelled() || !take(slot.block, slot.game)) continue;
                OpenBlock& o = open[slot.block];
                if (o.games.empty()) {
                    o.games.resize(static_cast<std::size_t>(size));
                    if (watched) o.hits.resize(static_cast<std::size_t>(size));
                    o.left = size;
                }
                tables.begin(slot, gameSeed(config, (first + slot.block) * size + slot.game),
                             seatings[slot.game]);
            }
            if (tables.idle()) break;
            if (!tables.template step<watched>(options.cancel)) return;
            for (ManyTables::Slot& slot : tables.slots()) {
                if (!slot.finished) continue;
                slot.finished = false;
                recordGame(slot.block, slot.game, slot.seed, slot.outcome);
                auto it = open.find(slot.block);
                OpenBlock& o = it->second;
                o.games[slot.game] = slot.outcome;
                if constexpr (watched) o.hits[slot.game].swap(slot.hits.hits());
                if (--o.left == 0) {
                    finishBlock(t, slot.block, o.games, o.hits);
                    open.erase(it);
                }
            }
        }
    };
    const auto play = [&](std::int32_t t) {
        if (boards > 1 && config.hitMap) {
            playMany(t, std::true_type{});
        } else if (boards > 1) {
            playMany(t, std::false_type{});
        } else if (config.hitMap) {
            playOne(t, std::true_type{});
        } else {
            playOne(t, std::false_type{});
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
