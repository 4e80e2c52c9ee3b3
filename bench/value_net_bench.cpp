// The learned evaluation: one network evaluation, the features of a position, and both
// for a candidate move (the afterstate, its features and its value), on positions taken
// from seeded games of four players.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/default_random.h"
#include "engine/game.h"
#include "experiment/core/board.h"
#include "experiment/model/position_features.h"
#include "experiment/training/network_fitting.h"

namespace {

// Positions of the middle of real games, every tenth turn step of a few games.
std::vector<experiment::NetPosition> positions() {
    engine::GameState s;
    s.Shown = false;
    engine::NullView view;
    view.display = false;
    view.games = 4;
    engine::DefaultRandom random(3);
    experiment::StillClock clock;
    engine::Game game(s, view, random, clock);
    for (int p = 1; p <= 4; ++p) s.MoveValues[p] = {false, 248, 681, 553, 546, 418, 571};
    game.BuildBoard(4, engine::kMaxFigures);
    game.NewSeries();
    std::vector<experiment::NetPosition> out;
    for (int step = 0; s.MoveNo != 0 && out.size() < 512; ++step) {
        game.TurnStep();
        if (step % 10 == 0 && s.PlayerNo != 0) out.push_back(experiment::netPosition(s));
    }
    return out;
}

void Evaluation(benchmark::State& state) {
    const auto net = experiment::initialNetwork(static_cast<int>(state.range(0)), 1);
    const auto pos = positions();
    std::vector<experiment::Features> xs(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) experiment::positionFeatures(pos[i], 1, xs[i]);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(net.value(xs[i]));
        if (++i == xs.size()) i = 0;
    }
}
BENCHMARK(Evaluation)->Arg(16)->Arg(32)->Arg(64);

void Features(benchmark::State& state) {
    const auto pos = positions();
    experiment::Features x;
    std::size_t i = 0;
    for (auto _ : state) {
        experiment::positionFeatures(pos[i], 1, x);
        benchmark::DoNotOptimize(x);
        if (++i == pos.size()) i = 0;
    }
}
BENCHMARK(Features);

// What net: pays per legal move: the position after it, its features and its value.
void CandidateMove(benchmark::State& state) {
    const auto net = experiment::initialNetwork(static_cast<int>(state.range(0)), 1);
    const auto pos = positions();
    experiment::Features x;
    std::size_t i = 0;
    for (auto _ : state) {
        const experiment::NetPosition after = experiment::afterMove(pos[i], 1, 1, 7, false);
        experiment::positionFeatures(after, 1, x);
        benchmark::DoNotOptimize(net.value(x));
        if (++i == pos.size()) i = 0;
    }
}
BENCHMARK(CandidateMove)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
