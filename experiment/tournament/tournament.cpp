#include "experiment/tournament/tournament.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace experiment {

ScheduleShape TournamentConfig::shape() const {
    return {static_cast<std::int32_t>(entries.size()), players, candidate, seed};
}

std::int32_t TournamentConfig::blocksPerVisit() const noexcept {
    if (tableBlocks > 0) return tableBlocks;
    return std::max<std::int32_t>(1, kVisitGames / std::max<std::int32_t>(players, 1));
}

std::int64_t TournamentConfig::gamesPerRound() const {
    return TournamentSchedule(shape()).tablesPerRound() * blocksPerVisit() * players;
}

std::int64_t TournamentConfig::roundsFor(std::int64_t games) const {
    const std::int64_t perRound = gamesPerRound();
    return std::max<std::int64_t>(1, (games + perRound - 1) / perRound);
}

std::optional<std::string> validate(const TournamentConfig& c) {
    if (auto error = validate(c.shape())) return error;
    if (c.rounds < 1) return "at least one round";
    if (c.tableBlocks < 0) return "blocks per visit must be at least 1";
    if (c.maxRounds < 1) return "max rounds must be at least 1";
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        RunConfig one;
        one.players = c.players;
        one.strategies.assign(static_cast<std::size_t>(c.players), c.entries[i]);
        if (auto error = validate(one)) return "entry " + c.entries[i].name + ": " + *error;
    }
    return std::nullopt;
}

TournamentState startTournament(const TournamentConfig& config) {
    TournamentState s;
    s.placements = Placements(static_cast<std::int32_t>(config.entries.size()), config.players);
    return s;
}

RunConfig visitRun(const TournamentConfig& config, const TableVisit& visit) {
    RunConfig run;
    run.players = config.players;
    for (std::int32_t e : visit.seats) run.strategies.push_back(config.entries[e]);
    run.placement = config.placement;
    run.rotate = true;
    run.commonDice = true;
    run.blocks = config.blocksPerVisit();
    run.seed = visit.seed;
    run.maxRounds = config.maxRounds;
    return run;
}

std::int32_t defaultAnchor(const std::vector<Strategy>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].values.Random && !entries[i].kind) return static_cast<std::int32_t>(i);
    return 0;
}

namespace {

// Adds the completed blocks of one visit's games.
void addVisit(const TournamentConfig& config, const TableVisit& visit, const RangeResult& played,
              std::vector<std::int8_t>& half, Placements& into) {
    const std::int32_t n = config.players;
    for (std::int64_t b = 0; b < played.last - played.first; ++b) {
        if (!played.blockDone[b]) continue;
        for (std::int32_t k = 0; k < n; ++k)
            for (std::int32_t s = 0; s < n; ++s)
                half[k * n + s] = played.games[b * n + k].halfPoints[s];
        into.addBlock(visit.seats, half, played.blockCut[b] != 0);
    }
}

PlayOptions visitOptions(const PlayOptions& options) {
    PlayOptions keep = options;
    keep.keepGames = true;
    keep.keepBlocks = true;
    return keep;
}

// One visit after another, each shared by every thread (and process) of the player.
// Up to the visit `until` (all when negative).
TournamentResult playInTurn(BlockPlayer& player, const TournamentConfig& config,
                            TournamentState state, const PlayOptions& options,
                            const TournamentCallbacks& callbacks, std::int64_t until = -1) {
    const TournamentSchedule schedule(config.shape());
    const std::int64_t tables = schedule.tablesPerRound();
    const std::int64_t visits =
        until < 0 ? config.rounds * tables : std::min(until, config.rounds * tables);

    PlayOptions keep = visitOptions(options);
    std::int64_t before = 0;  // games of the visits played in this call
    if (callbacks.progress)
        keep.progress = [&](std::int64_t games) { callbacks.progress(before + games); };

    TournamentResult result;
    std::vector<std::int8_t> half(static_cast<std::size_t>(config.players * config.players));
    while (state.visitsDone < visits) {
        const std::int64_t v = state.visitsDone;
        const TableVisit visit = schedule.visit(v / tables, v % tables);
        const RunConfig run = visitRun(config, visit);
        const RangeResult played = player.play(run, 0, run.blocks, keep);
        if (played.cancelled) {
            // A visit cut short goes to the standings only; a resumed run plays it again.
            result.completed = state.placements;
            addVisit(config, visit, played, half, result.completed);
            result.cancelled = true;
            break;
        }
        addVisit(config, visit, played, half, state.placements);
        ++state.visitsDone;
        before += run.games();
        if (callbacks.afterVisit) callbacks.afterVisit(state);
    }
    if (!result.cancelled) result.completed = state.placements;
    result.state = std::move(state);
    return result;
}

// Many visits side by side, one thread each, on threads kept for the whole tournament;
// the calling thread adds them up in their order, so the record is that of playInTurn.
// The threads run ahead of the visit being added by a window of visits, which the
// calling thread's work between visits (interim lists, checkpoints) never fills.
TournamentResult playSideBySide(BlockPlayer& player, const TournamentConfig& config,
                                TournamentState state, const PlayOptions& options,
                                std::int32_t threads, const TournamentCallbacks& callbacks) {
    const TournamentSchedule schedule(config.shape());
    const std::int64_t tables = schedule.tablesPerRound();
    const std::int64_t visits = config.rounds * tables;
    const std::int64_t window = std::int64_t{64} * threads;

    std::mutex mutex;
    std::condition_variable played, space;
    std::map<std::int64_t, RangeResult> ready;  // by visit, not yet added
    std::int64_t next = state.visitsDone;       // the next visit a thread takes
    std::int64_t added = state.visitsDone;      // visits added to the state
    std::int32_t running = threads;
    bool quit = false;  // the calling thread leaves (done, or an error of its own)
    std::exception_ptr error;
    std::atomic<std::int64_t> games{0};  // played in this call, whole visits or not
    const auto cancelled = [&] {
        return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
    };

    const auto work = [&] {
        PlayOptions one = visitOptions(options);
        one.threads = 1;
        std::int64_t counted = 0;
        one.progress = [&](std::int64_t done) {
            games.fetch_add(done - counted, std::memory_order_relaxed);
            counted = done;
        };
        for (;;) {
            std::int64_t v = 0;
            {
                std::unique_lock lock(mutex);
                space.wait(lock, [&] {
                    return quit || next >= visits || next < added + window || error || cancelled();
                });
                if (quit || next >= visits || error || cancelled()) break;
                v = next++;
            }
            counted = 0;
            try {
                const RunConfig run = visitRun(config, schedule.visit(v / tables, v % tables));
                RangeResult r = player.play(run, 0, run.blocks, one);
                const std::lock_guard lock(mutex);
                ready.emplace(v, std::move(r));
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
            played.notify_all();
            space.notify_all();
        }
        {
            const std::lock_guard lock(mutex);
            --running;
        }
        played.notify_all();
    };
    std::vector<std::thread> team;
    // However the calling thread leaves, the team ends first.
    struct Join {
        std::vector<std::thread>& team;
        std::mutex& mutex;
        std::condition_variable& space;
        bool& quit;
        ~Join() {
            {
                const std::lock_guard lock(mutex);
                quit = true;
            }
            space.notify_all();
            for (std::thread& t : team)
                if (t.joinable()) t.join();
        }
    } join{team, mutex, space, quit};
    for (std::int32_t t = 0; t < threads; ++t) team.emplace_back(work);

    TournamentResult result;
    std::vector<std::int8_t> half(static_cast<std::size_t>(config.players * config.players));
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    std::unique_lock lock(mutex);
    while (added < visits) {
        const auto here = ready.find(added);
        if (here == ready.end()) {
            if (error || running == 0) break;
            played.wait_for(lock, options.progressInterval);
            if (callbacks.progress && !error) {
                lastProgress = Clock::now();
                lock.unlock();
                callbacks.progress(games.load(std::memory_order_relaxed));
                lock.lock();
            }
            // A stop request wakes the threads waiting for room.
            if (cancelled()) space.notify_all();
            continue;
        }
        RangeResult r = std::move(here->second);
        ready.erase(here);
        if (r.cancelled) {
            ready.emplace(added, std::move(r));
            break;
        }
        lock.unlock();
        addVisit(config, schedule.visit(added / tables, added % tables), r, half, state.placements);
        ++state.visitsDone;
        if (callbacks.afterVisit) callbacks.afterVisit(state);
        if (callbacks.progress && Clock::now() - lastProgress >= options.progressInterval) {
            lastProgress = Clock::now();
            callbacks.progress(games.load(std::memory_order_relaxed));
        }
        lock.lock();
        ++added;
        space.notify_all();
    }
    // Done, stopped or failed: let the threads finish what they play.
    space.notify_all();
    played.wait(lock, [&] { return running == 0; });
    lock.unlock();
    for (std::thread& t : team) t.join();
    if (error) std::rethrow_exception(error);
    if (callbacks.progress) callbacks.progress(games.load(std::memory_order_relaxed));

    result.cancelled = state.visitsDone < visits;
    result.completed = state.placements;
    // After a stop, the standings take every block completed, in the order of the visits.
    for (const auto& [v, r] : ready)
        addVisit(config, schedule.visit(v / tables, v % tables), r, half, result.completed);
    result.state = std::move(state);
    return result;
}

}  // namespace

TournamentResult playTournament(BlockPlayer& player, const TournamentConfig& config,
                                TournamentState state, const PlayOptions& options,
                                const TournamentCallbacks& callbacks) {
    const std::int64_t left =
        config.rounds * TournamentSchedule(config.shape()).tablesPerRound() - state.visitsDone;
    const std::int64_t threads = options.threads > 0 ? options.threads : availableCores();
    const auto sideBySide = [&](BlockPlayer& here, TournamentState from,
                                const TournamentCallbacks& told) {
        const std::int64_t rest =
            config.rounds * TournamentSchedule(config.shape()).tablesPerRound() - from.visitsDone;
        if (threads < 2 || rest < 2)
            return playInTurn(here, config, std::move(from), options, told);
        return playSideBySide(here, config, std::move(from), options,
                              static_cast<std::int32_t>(std::min(threads, rest)), told);
    };
    if (player.concurrent()) return sideBySide(player, std::move(state), callbacks);
    if (player.processes() < 2 || left < 3)
        return playInTurn(player, config, std::move(state), options, callbacks);

    // A job shares each visit among its processes, which costs messages and a wait for the
    // last process on every visit; where a visit plays faster on this process alone (fast
    // players, a short visit), the rest are played here, side by side. Either way the
    // visits are the same games, added up in the same order.
    using Clock = std::chrono::steady_clock;
    std::int64_t before = 0;  // games of the parts played so far
    TournamentCallbacks told = callbacks;
    if (callbacks.progress)
        told.progress = [&](std::int64_t games) { callbacks.progress(before + games); };
    const auto part = [&](BlockPlayer& by, TournamentState from, double& seconds) {
        const std::int64_t at = from.visitsDone;
        const auto start = Clock::now();
        TournamentResult r = playInTurn(by, config, std::move(from), options, told, at + 1);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const Placements& p = r.state.placements;
        before = p.games() + p.cutBlocks() * config.players -
                 (state.placements.games() + state.placements.cutBlocks() * config.players);
        return r;
    };
    LocalBlockPlayer alone;
    double byJob = 0, byThis = 0;
    TournamentResult r = part(player, state, byJob);
    if (r.cancelled) return r;
    r = part(alone, std::move(r.state), byThis);
    if (r.cancelled) return r;
    if (byThis < byJob) return sideBySide(alone, std::move(r.state), told);
    return playInTurn(player, config, std::move(r.state), options, told);
}

}  // namespace experiment
