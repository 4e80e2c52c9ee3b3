// Speed of batch runs: games per second of 4 random players through the experiment
// library on 1 and 2 threads, display off, rotation on, the same games as a command-line
// run with --players 4 --rotate --seed 1.
//   games/s           wall clock: the 2-thread figure over the 1-thread one is the scaling
//   games/cpu_s       per second of processor time of the whole process, that is per
//                     thread kept busy: compare with the engine benchmark's single-thread
//                     Games/players:4/weighted:0 (whose rate is per second of processor
//                     time too); on a machine shared with other work only this one holds

#include <benchmark/benchmark.h>

#include <ctime>

#include "experiment/runs/block_runner.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BatchGames(benchmark::State& state) {
    const auto threads = static_cast<std::int32_t>(state.range(0));
    experiment::RunConfig config;
    config.players = 4;
    config.rotate = true;
    config.seed = 1;
    config.strategies.assign(4, experiment::Strategy{"random", engine::TMoveValues{}});
    experiment::PlayOptions options;
    options.threads = threads;
    // Enough games per call that starting the threads is lost in the noise.
    const std::int64_t blocksPerCall = 1000;
    std::int64_t next = 0;
    const double cpuStart = processSeconds();
    for (auto _ : state) {
        const auto r = experiment::playBlocks(config, next, next + blocksPerCall, options);
        benchmark::DoNotOptimize(r.sums.rounds);
        next += blocksPerCall;
    }
    const double cpu = processSeconds() - cpuStart;
    const auto games = static_cast<double>(next * config.blockSize());
    state.counters["games/s"] = benchmark::Counter(games, benchmark::Counter::kIsRate);
    state.counters["games/cpu_s"] = games / cpu;
}

BENCHMARK(BatchGames)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
