#pragma once
// Play without a window, as tests and benchmarks set it up: N players with given move
// values, the program's own generator from a fixed seed and a clock that stands still,
// so the same plan always plays the same games.

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/default_random.h"
#include "engine/game.h"
#include "engine/game_view.h"
#include "testing/fake_clock.h"

namespace testing_support {

struct SeriesPlan {
    int players = 4;
    std::uint64_t seed = 1;
    std::int64_t games = 1;  // games of the series
    bool placed = true;      // places for every player, or only the winner scores
    bool display = false;    // the display switch, and Shown with it
    // Player p plays values[(p - 1) % size]; everybody random unless given.
    std::vector<engine::TMoveValues> values{engine::TMoveValues{}};
    double startTime = 0.0;  // what the clock says
};

// A series begun on a fresh board. View is a NullView or a view derived from it; one
// that takes the state in its constructor gets it, so that it can check the state as
// play reports to it.
template <class View = engine::NullView>
class SeededSeries {
public:
    explicit SeededSeries(const SeriesPlan& plan)
        : view(makeView(s)), random(plan.seed), clock(plan.startTime) {
        s.Shown = plan.display;
        view.placement = plan.placed;
        view.display = plan.display;
        view.games = plan.games;
        for (int p = 1; p <= plan.players; ++p)
            s.MoveValues[p] = plan.values[static_cast<std::size_t>(p - 1) % plan.values.size()];
        game.BuildBoard(plan.players, engine::kMaxFigures);
        game.NewSeries();
    }
    SeededSeries(const SeededSeries&) = delete;
    SeededSeries& operator=(const SeededSeries&) = delete;

    // The last game has ended: the engine then sets MoveNo to 0.
    bool over() const noexcept { return s.MoveNo == 0; }

    // Turn steps until the series is over or `limit` steps are done; returns the steps.
    std::int64_t play(std::int64_t limit = std::numeric_limits<std::int64_t>::max()) {
        std::int64_t steps = 0;
        for (; steps < limit && !over(); ++steps) game.TurnStep();
        return steps;
    }

    engine::GameState s;
    View view;
    engine::DefaultRandom random;
    FakeClock clock;
    engine::Game game{s, view, random, clock};

private:
    static View makeView(const engine::GameState& state) {
        if constexpr (std::is_constructible_v<View, const engine::GameState&>)
            return View(state);
        else
            return View();
    }
};

// The state right after BuildBoard for N players with four figures each: what the
// window holds when it loads a saved series.
inline engine::GameState freshBoard(int players) {
    engine::GameState s;
    engine::NullView view;
    engine::DefaultRandom random(1);
    const FakeClock clock;
    engine::Game(s, view, random, clock).BuildBoard(players, engine::kMaxFigures);
    return s;
}

}  // namespace testing_support
