// The chance player: it finds the move that wins or brings a figure home where its base
// plays another, gives every decision alike on any thread and under any budget, and
// refuses a spec it cannot play in one line.

#include "experiment/players/chance_player.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "engine/position.h"
#include "experiment/players/strategy_text.h"
#include "testing/seeded_series.h"

namespace {

using engine::TFigureRec;

#define MODEL TESSARIX_SOURCE_DIR "/models/four-players.net"

std::shared_ptr<const experiment::StrategyKind> kindOf(const std::string& spec) {
    const auto parsed = experiment::parseStrategy(spec);
    EXPECT_TRUE(parsed.strategy) << spec << ": " << parsed.error;
    return parsed.strategy ? parsed.strategy->kind : nullptr;
}

// The die shows one face: the moves of a throw as the engine offers them.
class OneFace final : public engine::RandomSource {
public:
    explicit OneFace(int face) : face_(face) {}
    std::uint32_t below(std::uint32_t) override { return static_cast<std::uint32_t>(face_ - 1); }
    void reseedFromClock() override {}

private:
    int face_;
};

struct Position {
    engine::GameState s = testing_support::freshBoard(2);
    engine::Game::Choice choice;

    // Player 1 to move with `die` after the figures were set.
    void throwDie(int die) {
        ASSERT_EQ(engine::placeFigures(s), "");
        s.PlayerNo = 1;
        s.MoveNo = 30;
        s.Placed = true;
        engine::GameState copy = s;
        engine::NullView view;
        OneFace face(die);
        const experiment::StillClock clock;
        choice = engine::Game(copy, view, face, clock).BeginChoice();
        ASSERT_EQ(choice.count, 2);
    }
};

// Two players. Player 2 has one figure left, three fields before the home field that
// finishes it: a 3 of its next throw wins the game. Player 1 throws a 2 and may move
// figure 1 on, as weights all 0 do (the lowest figure), or hit that last figure with
// figure 2 and send it round the board again.
Position winningHit() {
    Position p;
    for (int f = 1; f <= 3; ++f)
        p.s.Figures[2][f] = {0, engine::kFinishedFldNo, 2, static_cast<std::uint8_t>(f)};
    p.s.Figures[2][4] = {1, 13, 2, 4};  // track index 12
    p.s.Figures[1][1] = {2, 6, 1, 1};   // track index 20
    p.s.Figures[1][2] = {1, 11, 1, 2};  // track index 10
    p.throwDie(2);
    return p;
}

// Two players. Player 1 has two figures left: figure 3 far back, figure 4 four fields
// before the innermost free home field, with player 2's figure 1 three fields behind it.
// With a 4 figure 3 moves on (what weights all 0 play) and leaves figure 4 to be hit, or
// figure 4 comes home and is safe for good.
Position finishingMove() {
    Position p;
    p.s.Figures[1][1] = {0, engine::kFinishedFldNo, 1, 1};
    p.s.Figures[1][2] = {0, engine::kFinishedFldNo, 1, 2};
    p.s.Figures[1][3] = {1, 5, 1, 3};   // track index 4
    p.s.Figures[1][4] = {2, 13, 1, 4};  // track index 27, progress 28
    p.s.Figures[2][1] = {2, 10, 2, 1};  // track index 24
    p.s.Figures[2][2] = {2, 11, 2, 2};  // track index 25
    p.throwDie(4);
    return p;
}

TEST(ChancePlayer, TakesTheWinningHitAndBringsTheFigureHome) {
    struct Case {
        const char* name;
        Position position;
        std::int32_t best;  // the index of the move to play
    };
    const Case cases[] = {{"winning hit", winningHit(), 1}, {"finishing move", finishingMove(), 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.position.choice.moves[c.best].figure, c.position.choice.moves[0].figure + 1);
        for (const char* spec :
             {"chance:depth=1:0,0,0,0,0,0", "chance:0,0,0,0,0,0", "chance:depth=2:random",
              "chance:depth=5:budget=3000:0,0,0,0,0,0", "chance:net:" MODEL}) {
            const auto chooser = kindOf(spec)->makeChooser();
            EXPECT_EQ(chooser->choose(c.position.s, c.position.choice, 1, nullptr), c.best)
                << c.name << ", " << spec;
            const auto& stats = dynamic_cast<const experiment::ChanceChooser&>(*chooser).stats();
            if (std::string_view(spec).starts_with("chance:0")) {
                EXPECT_EQ(stats.leftBase, 1) << spec;
            }
        }
    }
}

// The decisions of games of four tuned players, each with the position it was met in.
struct Met {
    engine::GameState s;
    engine::Game::Choice choice;
};

std::vector<Met> decisionsMet(int count) {
    testing_support::SeriesPlan plan;
    plan.seed = 7;
    plan.values = {engine::TMoveValues{false, 248, 681, 553, 546, 418, 571}};
    testing_support::SeededSeries<> series(plan);
    std::vector<Met> met;
    while (static_cast<int>(met.size()) < count && !series.over()) {
        const engine::Game::Choice choice = series.game.BeginChoice();
        if (choice.count >= 2 && series.s.MoveNo % 3 == 0) met.push_back({series.s, choice});
        if (choice.count > 0) series.game.EndChoice(choice, 0);
    }
    return met;
}

// Everything a chooser answers for the decisions: each move's value and the move chosen.
std::vector<double> answers(const experiment::StrategyKind& kind, const std::vector<Met>& met) {
    const auto chooser = kind.makeChooser();
    auto& chance = dynamic_cast<experiment::ChanceChooser&>(*chooser);
    std::vector<double> out;
    for (const Met& m : met) {
        double values[engine::kMaxFigures];
        chance.moveValues(m.s, m.choice, 2, values);
        out.insert(out.end(), values, values + m.choice.count);
        out.push_back(chooser->choose(m.s, m.choice, 0, nullptr));
    }
    return out;
}

TEST(ChancePlayer, DecidesAlikeOnAnyThread) {
    const std::vector<Met> met = decisionsMet(24);
    ASSERT_EQ(met.size(), 24u);
    for (const char* spec :
         {"chance:depth=2:net:" MODEL, "chance:budget=400:depth=6:248,681,553,546,418,571",
          "chance:depth=2:others=real:random"}) {
        const auto kind = kindOf(spec);
        const std::vector<double> alone = answers(*kind, met);
        std::vector<std::vector<double>> threaded(3);
        std::vector<std::thread> threads;
        for (auto& t : threaded) threads.emplace_back([&] { t = answers(*kind, met); });
        for (auto& t : threads) t.join();
        for (const auto& t : threaded) EXPECT_EQ(t, alone) << spec;
    }
}

// Under a budget it plays what the search of the deepest depth it finished plays.
TEST(ChancePlayer, ABudgetPlaysTheDeepestSearchItFinished) {
    const std::vector<Met> met = decisionsMet(12);
    const auto budgeted =
        kindOf("chance:depth=6:budget=700:248,681,553,546,418,571")->makeChooser();
    const auto& stats = dynamic_cast<const experiment::ChanceChooser&>(*budgeted).stats();
    std::set<std::int64_t> depths;
    for (const Met& m : met) {
        const std::int64_t before = stats.depthSum;
        const std::int32_t chosen = budgeted->choose(m.s, m.choice, 0, nullptr);
        const std::int64_t depth = stats.depthSum - before;
        depths.insert(depth);
        if (depth == 0) continue;  // not even one throw: the base's move
        const auto fixed =
            kindOf("chance:depth=" + std::to_string(depth) + ":248,681,553,546,418,571")
                ->makeChooser();
        EXPECT_EQ(fixed->choose(m.s, m.choice, 0, nullptr), chosen) << "depth " << depth;
    }
    EXPECT_GE(depths.size(), 2u) << "the budget should end searches at more than one depth: "
                                 << *depths.begin();
    // Stopped, or with a budget too small for one throw, it plays the base's move.
    const auto base = kindOf("chance:budget=1:248,681,553,546,418,571")->makeChooser();
    const std::atomic<bool> stop{true};
    for (const Met& m : met)
        EXPECT_EQ(budgeted->choose(m.s, m.choice, 0, &stop),
                  base->choose(m.s, m.choice, 0, nullptr));
}

TEST(ChancePlayer, RefusesWhatItCannotPlayInOneLine) {
    const struct {
        const char* spec;
        const char* says;
    } cases[] = {
        {"chance:depth=0:random", "'depth=0' is out of range"},
        {"chance:depth=13:random", "'depth=13' is out of range"},
        {"chance:budget=-1:random", "'budget=-1' is out of range"},
        {"chance:width=5:random", "'width=5' is out of range"},
        {"chance:others=all:random", "'others=all' is out of range"},
        {"chance:playouts=4:random", "no chance option 'playouts'"},
        {"chance:search:random", "its base is random, six weights or net:FILE"},
        {"chance:chance:random", "its base is random, six weights or net:FILE"},
        {"chance:depth=2:", "its base:"},
        {"chance:net:/nonexistent.net", "its base: net:"},
    };
    for (const auto& c : cases) {
        const auto parsed = experiment::parseStrategy(c.spec);
        EXPECT_FALSE(parsed.strategy) << c.spec;
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << c.spec << ": " << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
    // Read back, a spec names its settings as given, the defaults left out.
    const auto kind = kindOf("chance:depth=3:width=2:budget=10:random");
    EXPECT_EQ(kind->text(), "chance:budget=10:width=2:random");
    EXPECT_EQ(kindOf(kind->text())->text(), kind->text());
}

}  // namespace
