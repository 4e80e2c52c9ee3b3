// Speed of the game engine, single thread, display off: turn steps and whole games per
// second. Before the timings it prints the signature: the number of turn steps of a
// fixed set of seeded series, which changes only when the games played do.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "testing/seeded_series.h"

namespace {

using engine::TMoveValues;

enum class Players { Random, Weighted };

constexpr TMoveValues kRandom{};
// Weights in every term, HitDist weighing the opponents' progress.
constexpr TMoveValues kWeighted{false, 100, 50, 300, 200, 60, 600};

// N players of one kind playing a series of `games` games, nothing shown.
testing_support::SeriesPlan plan(int players, Players kind, std::uint64_t seed,
                                 std::int64_t games) {
    testing_support::SeriesPlan p;
    p.players = players;
    p.seed = seed;
    p.games = games;
    p.values = {kind == Players::Random ? kRandom : kWeighted};
    return p;
}

using Series = testing_support::SeededSeries<>;

constexpr auto kEndless = std::numeric_limits<std::int64_t>::max();

void TurnSteps(benchmark::State& state) {
    Series series(
        plan(static_cast<int>(state.range(0)), static_cast<Players>(state.range(1)), 1, kEndless));
    for (auto _ : state) series.game.TurnStep();
    state.SetItemsProcessed(state.iterations());
}

void Games(benchmark::State& state) {
    Series series(
        plan(static_cast<int>(state.range(0)), static_cast<Players>(state.range(1)), 1, kEndless));
    std::int64_t steps = 0;
    for (auto _ : state) {
        const auto game = series.s.GameNo;
        while (series.s.GameNo == game) {
            series.game.TurnStep();
            ++steps;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps/game"] = static_cast<double>(steps) / state.iterations();
    // Per second of processor time, the benchmark's own measure: the batch benchmark's
    // figure of the same name is held against this one.
    state.counters["games/cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

constexpr auto kR = static_cast<std::int64_t>(Players::Random);
constexpr auto kW = static_cast<std::int64_t>(Players::Weighted);

BENCHMARK(TurnSteps)
    ->ArgNames({"players", "weighted"})
    ->Args({2, kR})
    ->Args({4, kR})
    ->Args({4, kW})
    ->Args({32, kR});
BENCHMARK(Games)->ArgNames({"players", "weighted"})->Args({2, kR})->Args({4, kR})->Args({4, kW});

// Turn steps of series of 5 placement games: 2, 3, 4 and 7 players, random and weighted,
// seeds 1..10 each.
std::int64_t signature() {
    std::int64_t steps = 0;
    for (int players : {2, 3, 4, 7})
        for (Players kind : {Players::Random, Players::Weighted})
            for (std::uint64_t seed = 1; seed <= 10; ++seed)
                steps += Series(plan(players, kind, seed, 5)).play();
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("engine signature: %lld turn steps\n", static_cast<long long>(signature()));
    // The signature alone, for the check that compares it with the kept value.
    if (argc == 2 && std::strcmp(argv[1], "--signature-only") == 0) return 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
