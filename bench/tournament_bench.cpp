// Speed of tournaments: the README's field of 12 entries at tables of 4.
//   TournamentGames/T   one round of the schedule (63 360 games) on T threads, tables side
//                       by side: games/s on the wall clock (T over 1 is the scaling) and
//                       games/cpu_s per second of processor time, which alone holds on a
//                       machine shared with other work
//   Rating              the rating fit with its intervals over the default tournament's
//                       253 440 games (4 rounds), played once before
//   RecordVisit         adding one visit's 128 games to the record (what the calling
//                       thread does between visits)

#include <benchmark/benchmark.h>

#include <ctime>

#include "experiment/stats/ratings.h"
#include "experiment/tournament/tournament.h"

namespace {

// The clock adds up the processor time of all threads in the process, so two threads busy for one
// second move it by about two. Only the difference between two readings is of use.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The number of rounds sets the length: 12 entries give 495 different tables of 4, and at 128
// games a table one round comes to 63 360 games. The fixed seed keeps the field the same from run
// to run.
experiment::TournamentConfig readmeField(std::int64_t rounds) {
    using engine::TMoveValues;
    experiment::TournamentConfig c;
    // Supplies the leading false, so an entry lists just its six weights.
    const auto w = [](int a, int b, int d, int e, int f, int g) {
        return TMoveValues{false, a, b, d, e, f, g};
    };
    // RecordVisit sizes its record for 12 entries, so a change in their number has to be made
    // there too.
    c.entries = {{"random", TMoveValues{}},
                 {"hand-a", w(500, 1000, 200, 800, 60, 600)},
                 {"hand-b", w(100, 50, 0, 300, 0, 200)},
                 {"hand-c", w(100, 0, 0, 0, 0, 0)},
                 {"tuned2", w(60, 619, 733, 902, 262, 552)},
                 {"tuned4", w(248, 681, 553, 546, 418, 571)},
                 {"tuned6", w(725, 694, 733, 180, 354, 213)},
                 {"example", w(340, 316, 557, 132, 474, 860)},
                 {"even", w(500, 500, 500, 500, 500, 500)},
                 {"home", w(0, 1000, 0, 0, 0, 0)},
                 {"hitter", w(0, 0, 0, 1000, 0, 0)},
                 {"mixed", w(200, 800, 0, 600, 100, 300)}};
    c.players = 4;
    c.seed = 2026;
    c.rounds = rounds;
    return c;
}

experiment::TournamentResult play(const experiment::TournamentConfig& c, std::int32_t threads) {
    experiment::LocalBlockPlayer player;
    experiment::PlayOptions options;
    options.threads = threads;
    return experiment::playTournament(player, c, experiment::startTournament(c), options);
}

void TournamentGames(benchmark::State& state) {
    const experiment::TournamentConfig c = readmeField(1);
    std::int64_t games = 0;
    double cpu = 0;
    for (auto _ : state) {
        // The clock is read inside the loop, right around the play, so the harness's own work
        // stays out of the processor time.
        const double before = processSeconds();
        const auto r = play(c, static_cast<std::int32_t>(state.range(0)));
        cpu += processSeconds() - before;
        games += r.completed.games();
        benchmark::DoNotOptimize(r.completed.cells());
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    // Already divided by the time, hence a plain number: the rate flag would divide it a second
    // time.
    state.counters["games/cpu_s"] = static_cast<double>(games) / cpu;
}
// The work may run on other threads, so wall time, not the calling thread's processor time, has to
// drive the rate and the number of iterations.
BENCHMARK(TournamentGames)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Played on the first call and kept until the program ends, because the library may enter a
// benchmark function several times while it settles the iteration count.
const experiment::Placements& defaultTournament() {
    static const experiment::Placements p = play(readmeField(4), 0).completed;
    return p;
}

void Rating(benchmark::State& state) {
    // Fetched before the loop, so the games are never part of the fit's timing.
    const experiment::Placements& p = defaultTournament();
    std::int32_t steps = 0;
    for (auto _ : state) {
        const experiment::Standings s = experiment::rate(p, 0);
        steps = s.iterations;
        benchmark::DoNotOptimize(s.table.data());
    }
    state.counters["steps"] = steps;
    state.counters["cells"] = static_cast<double>(p.cells());
    state.counters["pairs"] = static_cast<double>(p.cellPairCount());
}
BENCHMARK(Rating)->Unit(benchmark::kMillisecond);

void RecordVisit(benchmark::State& state) {
    const experiment::TournamentConfig c = readmeField(1);
    const experiment::TournamentSchedule schedule(c.shape());
    const experiment::RunConfig run = experiment::visitRun(c, schedule.visit(0, 0));
    experiment::PlayOptions options;
    // The timed loop reads the single games' half points, so the run must keep them.
    options.keepGames = true;
    options.keepBlocks = true;
    const experiment::RangeResult played = experiment::playBlocks(run, 0, run.blocks, options);
    std::vector<std::int8_t> half(16);
    experiment::Placements p(12, 4);
    for (auto _ : state) {
        for (std::int64_t b = 0; b < run.blocks; ++b) {
            // Game k of block b is at b * 4 + k, and its seats fill row k of the buffer: block 2,
            // game 3, seat 1 goes from games[11] to half[13].
            for (std::int32_t k = 0; k < 4; ++k)
                for (std::int32_t s = 0; s < 4; ++s)
                    half[k * 4 + s] = played.games[b * 4 + k].halfPoints[s];
            p.addBlock(schedule.visit(0, 0).seats, half, false);
        }
    }
    benchmark::DoNotOptimize(p.cells());
}
BENCHMARK(RecordVisit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
