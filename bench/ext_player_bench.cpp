// Speed of external players: a 4-player run on one thread, seats rotated, one seat an
// external program and three the tuned weights, as games per second of wall-clock time
// (the referee and the program take turns, so one core's worth of time is the wall
// clock's). Against it, the same field with the weights in process.
//   InProcess         the tuned weights in every seat, played by the engine
//   WeightsProgram    examples/weights_player for one seat: the same games; range(0) is
//                     the boards asked at once (1: one request a decision)
//   PythonProgram     examples/furthest_behind.py for one seat, the same way

#include <benchmark/benchmark.h>

#include <string>

#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace {

const std::string kTuned = "248,681,553,546,418,571";

experiment::RunConfig field(const std::string& first) {
    experiment::RunConfig config;
    config.players = 4;
    config.rotate = true;
    config.seed = 1;
    config.strategies.push_back(*experiment::parseStrategy(first).strategy);
    for (int i = 0; i < 3; ++i)
        config.strategies.push_back(*experiment::parseStrategy(kTuned).strategy);
    return config;
}

void play(benchmark::State& state, const experiment::RunConfig& base, std::int64_t blocks) {
    experiment::RunConfig config = base;
    config.blocks = blocks;
    experiment::PlayOptions options;
    std::int64_t games = 0;
    for (auto _ : state) {
        const auto r = experiment::playBlocks(config, 0, config.blocks, options);
        benchmark::DoNotOptimize(r.sums.blocks);
        games += config.games();
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}

void InProcess(benchmark::State& state) { play(state, field(kTuned), 500); }

void WeightsProgram(benchmark::State& state) {
    play(state,
         field("ext:batch=" + std::to_string(state.range(0)) + ":set.weights=" + kTuned + ":" +
               TESSARIX_WEIGHTS_PLAYER),
         state.range(0) == 1 ? 100 : 500);
}

void PythonProgram(benchmark::State& state) {
    play(state,
         field("ext:batch=" + std::to_string(state.range(0)) + ":python3 " +
               std::string(TESSARIX_SOURCE_DIR) + "/examples/furthest_behind.py"),
         100);
}

BENCHMARK(InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WeightsProgram)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PythonProgram)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
