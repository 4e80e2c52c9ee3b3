// The learned evaluation: one network evaluation, the features of a position, and both
// for a candidate move (the afterstate, its features and its value), on positions taken
// from seeded games of four players; and the features of every candidate of real
// decisions, the full way and the shortcut over what a decision's candidates share, at
// 2, 4 and 8 players.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/default_random.h"
#include "engine/game.h"
#include "experiment/core/board.h"
#include "experiment/model/position_features.h"
#include "experiment/players/net_strategy.h"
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

// The same through Eigen's general product, the reference the evaluation keeps to.
void GeneralEvaluation(benchmark::State& state) {
    const auto net = experiment::initialNetwork(static_cast<int>(state.range(0)), 1);
    const auto pos = positions();
    std::vector<experiment::Features> xs(pos.size());
    for (std::size_t i = 0; i < pos.size(); ++i) experiment::positionFeatures(pos[i], 1, xs[i]);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(net.generalValue(xs[i]));
        if (++i == xs.size()) i = 0;
    }
}
BENCHMARK(GeneralEvaluation)->Arg(32);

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

// The decisions of seeded games of n players, every seat deciding, the tuned weights'
// choice taken: each position with its throw and legal moves.
struct Decision {
    engine::GameState state;
    engine::Game::Choice choice;
};

std::vector<Decision> decisions(int n) {
    experiment::Board board(n, true);
    engine::PerPlayer<engine::TMoveValues> values;
    values.fill({false, 248, 681, 553, 546, 418, 571});
    experiment::Board::Seats all = 0;
    for (int p = 1; p <= n; ++p) all |= experiment::Board::seat(p);
    std::vector<Decision> out;
    for (std::uint64_t g = 0; out.size() < 2000; ++g) {
        board.newGame(g + 1, values, 100000);
        while (out.size() < 2000 &&
               board.advance(all, 2, nullptr) == experiment::Board::Event::Decision) {
            const engine::GameState& s = board.state();
            out.push_back({s, board.decision().choice});
            board.decide(board.game().ScoredChoice(board.decision().choice));
        }
    }
    return out;
}

// The features of every candidate of a decision, as the learned player needs them, the
// position of the board included; per candidate move.
template <bool Shortcut>
void DecisionFeatures(benchmark::State& state) {
    const auto ds = decisions(static_cast<int>(state.range(0)));
    experiment::Features x;
    std::size_t i = 0;
    std::int64_t candidates = 0;
    for (auto _ : state) {
        const Decision& d = ds[i];
        const int p = d.state.PlayerNo;
        const bool again = d.choice.die == 6;
        const experiment::NetPosition before = experiment::netPosition(d.state);
        if constexpr (Shortcut) {
            const experiment::CandidateFeatures shared(before, p, again);
            for (int k = 0; k < d.choice.count; ++k) {
                const engine::Game::Move& m = d.choice.moves[k];
                shared.features(m.figure, experiment::targetProgress(d.state, p, m), x);
                benchmark::DoNotOptimize(x);
            }
        } else {
            for (int k = 0; k < d.choice.count; ++k) {
                const engine::Game::Move& m = d.choice.moves[k];
                experiment::positionFeatures(
                    experiment::afterMove(before, p, m.figure,
                                          experiment::targetProgress(d.state, p, m), again),
                    p, x);
                benchmark::DoNotOptimize(x);
            }
        }
        candidates += d.choice.count;
        if (++i == ds.size()) i = 0;
    }
    state.SetItemsProcessed(candidates);
}
BENCHMARK_TEMPLATE(DecisionFeatures, false)->ArgName("players")->Arg(2)->Arg(4)->Arg(8);
BENCHMARK_TEMPLATE(DecisionFeatures, true)->ArgName("players")->Arg(2)->Arg(4)->Arg(8);

// A whole decision of the learned player (32 hidden units): the features and value of
// every candidate and the best of them; items are candidate moves.
void Decide(benchmark::State& state) {
    const auto net = experiment::initialNetwork(32, 1);
    const auto ds = decisions(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    std::int64_t candidates = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(experiment::bestByValue(net, ds[i].state, ds[i].choice));
        candidates += ds[i].choice.count;
        if (++i == ds.size()) i = 0;
    }
    state.SetItemsProcessed(candidates);
}
BENCHMARK(Decide)->ArgName("players")->Arg(2)->Arg(4)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
