// Speed of the search player, single thread: playouts per second from positions of real
// games (4 players, tuned weights), cut after some rounds or played to the end, and the
// time a decision takes at the default setting and a heavy one, with what the decisions
// did: playouts per decision, how often another move than the base's was played, and the
// correlation of the two playouts of a pair (the higher, the more their shared dice
// cancel in the difference).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/default_random.h"
#include "experiment/players/chance_player.h"
#include "experiment/players/playout.h"
#include "experiment/players/race_value.h"
#include "experiment/players/search_player.h"
#include "experiment/players/strategy_text.h"
#include "testing/fake_clock.h"

namespace {

constexpr engine::TMoveValues kTuned{false, 248, 681, 553, 546, 418, 571};

struct Decision {
    engine::GameState state;
    engine::Game::Choice choice;
};

// The choices among two moves or more met in seeded games of 4 tuned players.
const std::vector<Decision>& decisions() {
    static const std::vector<Decision> all = [] {
        std::vector<Decision> found;
        engine::GameState s;
        engine::NullView view;
        view.games = 1000;
        engine::DefaultRandom random(1);
        const testing_support::FakeClock clock(0.0);
        engine::Game game(s, view, random, clock);
        s.Shown = false;
        for (int p = 1; p <= 4; ++p) s.MoveValues[p] = kTuned;
        game.BuildBoard(4, engine::kMaxFigures);
        game.NewSeries();
        while (found.size() < 500) {
            const engine::Game::Choice choice = game.BeginChoice();
            if (choice.count >= 2) found.push_back({s, choice});
            if (choice.count > 0) game.EndChoice(choice, 0);
        }
        return found;
    }();
    return all;
}

void Playouts(benchmark::State& state) {
    const auto rounds = static_cast<std::int32_t>(state.range(0));
    experiment::Playout playout;
    const experiment::RaceValue leaf;
    engine::PerPlayer<double> values{};
    const auto& positions = decisions();
    std::uint64_t k = 0;
    for (auto _ : state) {
        const Decision& d = positions[k % positions.size()];
        playout.run(d.state, d.choice, static_cast<std::int32_t>(k % d.choice.count), kTuned, true,
                    nullptr, k, {rounds, d.state.MoveNo + 100'000}, leaf, values);
        benchmark::DoNotOptimize(values);
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps/playout"] =
        static_cast<double>(playout.steps()) / static_cast<double>(state.iterations());
}

// The chooser decides the positions one after another, over and over.
void decideInTurn(benchmark::State& state, experiment::MoveChooser& chooser) {
    const auto& positions = decisions();
    std::uint64_t k = 0;
    for (auto _ : state) {
        const Decision& d = positions[k % positions.size()];
        benchmark::DoNotOptimize(chooser.choose(d.state, d.choice, k, nullptr));
        ++k;
    }
}

void Decisions(benchmark::State& state, const char* spec) {
    const auto kind = experiment::parseStrategy(spec).strategy->kind;
    const auto chooser = kind->makeChooser();
    decideInTurn(state, *chooser);
    const auto& stats = dynamic_cast<const experiment::SearchChooser&>(*chooser).stats();
    state.SetItemsProcessed(state.iterations());
    state.counters["playouts/decision"] =
        static_cast<double>(stats.playouts) / static_cast<double>(stats.decisions);
    state.counters["left_base_%"] =
        100.0 * static_cast<double>(stats.leftBase) / static_cast<double>(stats.decisions);
    state.counters["pair_correlation"] = stats.correlation();
}

// The chance player's decisions over the learned model: evaluations (positions valued and
// choices made for the other seats) per decision, and the depth reached under a budget.
void ChanceDecisions(benchmark::State& state, const char* spec) {
    const auto parsed = experiment::parseStrategy(spec);
    if (!parsed.strategy) {
        state.SkipWithError(parsed.error.c_str());
        return;
    }
    const auto chooser = parsed.strategy->kind->makeChooser();
    decideInTurn(state, *chooser);
    const auto& stats = dynamic_cast<const experiment::ChanceChooser&>(*chooser).stats();
    const auto decisions = static_cast<double>(stats.decisions);
    state.SetItemsProcessed(state.iterations());
    state.counters["evaluations/decision"] = static_cast<double>(stats.evaluations) / decisions;
    state.counters["depth"] = static_cast<double>(stats.depthSum) / decisions;
    state.counters["left_base_%"] = 100.0 * static_cast<double>(stats.leftBase) / decisions;
}

BENCHMARK(Playouts)->ArgName("rounds")->Arg(0)->Arg(2)->Arg(6)->Arg(20);
BENCHMARK_CAPTURE(Decisions, default, "search:248,681,553,546,418,571")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decisions, full_playouts, "search:rounds=0:248,681,553,546,418,571")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decisions, heavy, "search:playouts=4096:rounds=12:248,681,553,546,418,571")
    ->Unit(benchmark::kMillisecond);

#define MODEL TESSARIX_SOURCE_DIR "/models/four-players.net"
BENCHMARK_CAPTURE(Decisions, over_model, "search:net:" MODEL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChanceDecisions, depth1, "chance:depth=1:net:" MODEL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChanceDecisions, depth2, "chance:depth=2:net:" MODEL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChanceDecisions, depth3, "chance:depth=3:net:" MODEL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChanceDecisions, depth4, "chance:depth=4:net:" MODEL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChanceDecisions, depth5, "chance:depth=5:net:" MODEL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChanceDecisions, budget20k, "chance:depth=8:budget=20000:net:" MODEL)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChanceDecisions, budget40k, "chance:depth=8:budget=40000:net:" MODEL)
    ->Unit(benchmark::kMillisecond);
#undef MODEL

}  // namespace

BENCHMARK_MAIN();
