// Speed of batch runs through the experiment library, display off, as games per second
// of processor time: the figure to hold against the engine benchmark's single-thread
// Games of the same players (4 random, or 4 of its weights), whose games/cpu_s is per
// second of processor time too. The batch games differ from the engine's only in their
// dice (keyed by seat, round and draw instead of one stream) and in what a run adds
// around each game, so the ratio of the two is what the board costs beyond the engine.
//   random, weighted  4 players of one kind, each game on its own seed, as the engine
//                     benchmark plays them
//   rotated           the README's first example: two weight sets and two random
//                     players, seats rotated, so every seat changes strategy every game
//   games/s           wall clock: the 2-thread figure over the 1-thread one is the scaling
//   games/cpu_s       per second of processor time of the whole process, that is per
//                     thread kept busy; on a machine shared with other work only this
//                     one holds

#include <benchmark/benchmark.h>

#include <ctime>

#include "experiment/runs/block_runner.h"

namespace {

enum class Field { Random, Weighted, Rotated };

// The engine benchmark's weighted players.
constexpr engine::TMoveValues kWeighted{false, 100, 50, 300, 200, 60, 600};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

experiment::RunConfig configOf(Field field) {
    using experiment::Strategy;
    experiment::RunConfig config;
    config.players = 4;
    config.seed = 1;
    switch (field) {
        case Field::Random:
            config.strategies.assign(4, Strategy{"random", engine::TMoveValues{}});
            break;
        case Field::Weighted:
            config.strategies.assign(4, Strategy{"weighted", kWeighted});
            break;
        case Field::Rotated:
            config.rotate = true;
            config.strategies = {Strategy{"a", {false, 500, 1000, 200, 800, 60, 600}},
                                 Strategy{"b", {false, 100, 50, 0, 300, 0, 200}},
                                 Strategy{"random", {}}, Strategy{"random", {}}};
            break;
    }
    return config;
}

void playGames(benchmark::State& state, bool hitMap) {
    experiment::RunConfig config = configOf(static_cast<Field>(state.range(0)));
    config.hitMap = hitMap;
    experiment::PlayOptions options;
    options.threads = static_cast<std::int32_t>(state.range(1));
    // Enough games per call that starting the threads is lost in the noise.
    const std::int64_t gamesPerCall = 4000;
    const std::int64_t blocksPerCall = gamesPerCall / config.blockSize();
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

void BatchGames(benchmark::State& state) { playGames(state, false); }
// The same with the hits counted (run --hit-map): what watching the board between the
// steps costs. BatchGames plays on the board's unwatched path, as it did before there was
// a hit map.
void BatchGamesWithHitMap(benchmark::State& state) { playGames(state, true); }

constexpr auto kRandom = static_cast<std::int64_t>(Field::Random);
constexpr auto kWeightedField = static_cast<std::int64_t>(Field::Weighted);
constexpr auto kRotated = static_cast<std::int64_t>(Field::Rotated);

BENCHMARK(BatchGames)
    ->ArgNames({"field", "threads"})
    ->Args({kRandom, 1})
    ->Args({kWeightedField, 1})
    ->Args({kRotated, 1})
    ->Args({kRandom, 2})
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BatchGamesWithHitMap)
    ->ArgNames({"field", "threads"})
    ->Args({kRandom, 1})
    ->Args({kRotated, 1})
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
