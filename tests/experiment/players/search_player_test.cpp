// The search player: it finds a decisive move its base would miss and keeps its base's
// move where playouts cannot tell the moves apart.

#include "experiment/players/search_player.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/position.h"
#include "experiment/players/playout.h"
#include "experiment/players/race_value.h"
#include "experiment/players/strategy_text.h"
#include "testing/seeded_series.h"

namespace {

using engine::Game;
using engine::TFigureRec;

std::shared_ptr<const experiment::StrategyKind> kindOf(const std::string& spec) {
    const auto parsed = experiment::parseStrategy(spec);
    EXPECT_TRUE(parsed.strategy) << spec << ": " << parsed.error;
    return parsed.strategy->kind;
}

// Two players. Player 2 has one figure left, two fields before its home row; player 1,
// to move with a 2, can move figure 1 on (what weights all 0 pick: the lowest figure) or
// hit that last figure with figure 2 and send it round the board again, which all but
// wins the game.
struct DecisiveHit {
    engine::GameState s;
    Game::Choice choice;

    DecisiveHit() {
        s.PlayerCount = 2;
        s.FigureCount = 4;
        s.PlayerNo = 1;
        s.MoveNo = 40;
        s.Placed = true;
        s.MoveValues[1] = engine::TMoveValues{false, 0, 0, 0, 0, 0, 0};
        s.MoveValues[2] = engine::TMoveValues{false, 248, 681, 553, 546, 418, 571};
        const TFigureRec finished{0, engine::kFinishedFldNo, 0, 0};
        for (int p = 1; p <= 2; ++p)
            for (int f = 1; f <= 4; ++f)
                s.Figures[p][f] =
                    TFigureRec{finished.FldArea, finished.FldNo, static_cast<std::uint8_t>(p),
                               static_cast<std::uint8_t>(f)};
        s.Figures[1][1] = TFigureRec{2, 6, 1, 1};   // track index 20
        s.Figures[1][2] = TFigureRec{1, 11, 1, 2};  // track index 10
        s.Figures[2][4] = TFigureRec{1, 13, 2, 4};  // track index 12, 2 before its home row
        EXPECT_EQ(engine::placeFigures(s), "");
        choice.die = 2;
        choice.count = 2;
        choice.moves[0] = {1, {22, false}};
        choice.moves[1] = {2, {12, false}};
    }
};

TEST(SearchPlayer, FindsTheDecisiveMoveItsBaseMisses) {
    const DecisiveHit position;
    for (const char* spec :
         {"search:0,0,0,0,0,0", "search:rounds=0:playouts=512:0,0,0,0,0,0", "search:random"}) {
        const auto chooser = kindOf(spec)->makeChooser();
        auto& search = dynamic_cast<experiment::SearchChooser&>(*chooser);
        if (std::string(spec).ends_with("0,0,0,0,0,0")) {
            EXPECT_EQ(search.baseChoice(position.s, position.choice, 1, nullptr), 0) << spec;
        }
        for (std::uint64_t key : {1, 2, 3})
            EXPECT_EQ(chooser->choose(position.s, position.choice, key, nullptr), 1) << spec;
        EXPECT_GT(search.stats().playouts, 0);
    }
}

// Moves the playouts cannot tell apart: the same move twice. The base's move is kept
// whatever the key.
TEST(SearchPlayer, AStopGetsTheBaseMoveAtOnce) {
    const DecisiveHit position;
    const auto chooser = kindOf("search:rounds=0:playouts=512:0,0,0,0,0,0")->makeChooser();
    const std::atomic<bool> stop{true};
    EXPECT_EQ(chooser->choose(position.s, position.choice, 1, &stop), 0);
    EXPECT_EQ(dynamic_cast<experiment::SearchChooser&>(*chooser).stats().playouts, 0);
}

TEST(SearchPlayer, KeepsTheBaseMoveWhenNoOtherIsClearlyBetter) {
    DecisiveHit position;
    position.choice.moves[1] = position.choice.moves[0];  // figure 1's move, offered twice
    const auto chooser = kindOf("search:playouts=64:0,0,0,0,0,0")->makeChooser();
    for (std::uint64_t key = 1; key <= 20; ++key)
        EXPECT_EQ(chooser->choose(position.s, position.choice, key, nullptr), 0);
    EXPECT_EQ(dynamic_cast<experiment::SearchChooser&>(*chooser).stats().leftBase, 0);
}

// The race's values: points that add up to those of a game, the player ahead valued higher.
// The choices seat 1 faces in a seeded 4-player game of random players.
std::vector<std::pair<engine::GameState, Game::Choice>> choicesOfAGame() {
    testing_support::SeriesPlan plan;
    testing_support::SeededSeries<> series(plan);
    std::vector<std::pair<engine::GameState, Game::Choice>> out;
    while (series.s.PlayerNo != 0 && out.size() < 12) {
        const Game::Choice c = series.game.BeginChoice();
        if (c.count == 0) continue;
        if (c.count > 1 && series.s.PlayerNo == 1) out.emplace_back(series.s, c);
        series.game.EndChoice(c, 0);
    }
    return out;
}

TEST(SearchPlayer, IsBlindToTheOtherSeatsStrategiesUnlessToldOtherwise) {
    const auto positions = choicesOfAGame();
    ASSERT_EQ(positions.size(), 12u);
    // What the playouts of every position came to, with the other seats playing `others`.
    const auto playedOut = [&](const std::string& spec, const engine::TMoveValues& others) {
        const auto chooser = kindOf(spec)->makeChooser();
        auto& search = dynamic_cast<experiment::SearchChooser&>(*chooser);
        for (const auto& [root, choice] : positions) {
            engine::GameState s = root;
            for (int p = 2; p <= 4; ++p) s.MoveValues[p] = others;
            search.choose(s, choice, 7, nullptr);
        }
        const experiment::SearchStats& t = search.stats();
        return std::vector<double>{t.b, t.o, t.bb, t.oo};
    };
    const engine::TMoveValues random{};
    const engine::TMoveValues tuned{false, 248, 681, 553, 546, 418, 571};
    const std::string blind = "search:playouts=32:248,681,553,546,418,571";
    const std::string informed = "search:others=real:playouts=32:248,681,553,546,418,571";
    EXPECT_EQ(playedOut(blind, random), playedOut(blind, tuned));
    EXPECT_NE(playedOut(informed, random), playedOut(informed, tuned));
    // Blind, every other seat plays as the base does: as informed among tuned players.
    EXPECT_EQ(playedOut(blind, random), playedOut(informed, tuned));
}

// A playout in which a player brings its last figure home values it by its place, though
// the engine writes that place in full only as the others finish after it: the first home
// of four holds 3 points from then on.
TEST(Playout, ValuesAFinishedPlayerByItsPlace) {
    engine::GameState s = testing_support::freshBoard(4);
    for (std::uint8_t f = 2; f <= 4; ++f) s.Figures[1][f] = {0, engine::kFinishedFldNo, 1, f};
    s.Figures[1][1] = {4, 15, 1, 1};  // the last field of the ring
    ASSERT_EQ(engine::placeFigures(s), "");
    s.PlayerNo = 1;
    s.MoveNo = 50;
    s.Placed = true;
    Game::Choice choice;
    choice.die = 1;
    choice.count = 1;
    choice.moves[0] = {1, {0, true}};  // home field 1, the innermost free one
    experiment::Playout playout;
    engine::PerPlayer<double> v{};
    for (const std::int32_t rounds : {1, 3}) {
        playout.run(s, choice, 0, engine::TMoveValues{}, true, nullptr, 5, {rounds, 100'000},
                    experiment::RaceValue(), v);
        EXPECT_EQ(v[1], 3.0) << rounds << " rounds";
        EXPECT_LT(v[2] + v[3] + v[4], 3.0 + 1e-9) << "the others share what is left";
    }
}

TEST(Playout, KnowsAFinishedPlayersPointsBeforeTheGameEnds) {
    engine::GameState s = testing_support::freshBoard(4);
    s.Placed = true;
    s.PlayerNo = 2;
    // Player 1 finished in an earlier round, players 2 and 3 in this one, player 4 is on
    // the way.
    s.Result = {0, 1, 1, 1, 0};
    s.ThisRound = {false, false, true, true, false};
    EXPECT_EQ(experiment::finishedPoints(s, 1), 3.0);
    EXPECT_EQ(experiment::finishedPoints(s, 2), 1.5);
    // The round over: player 1 holds 3, players 2 and 3 share the second and third place.
    s.Result = {0, 3, 1.5, 1.5, 0};
    s.ThisRound.fill(false);
    EXPECT_EQ(experiment::finishedPoints(s, 1), 3.0);
    EXPECT_EQ(experiment::finishedPoints(s, 3), 1.5);
    // Player 4 home with a six, its place not yet written: last but one of nobody left.
    s.FinishedCount[4] = 4;
    EXPECT_EQ(experiment::finishedPoints(s, 4), 0.0);
    s.Placed = false;
    EXPECT_EQ(experiment::finishedPoints(s, 1), 1.0);
}

// A base that chooses for itself (a model) plays every seat in a blind playout, the mover's
// alone in an informed one, where the others play their own weights.
TEST(Playout, ABlindPlayoutLetsTheBasesChooserPlayEverySeat) {
    struct Seats final : experiment::MoveChooser {
        std::set<int> asked;
        std::int32_t choose(const engine::GameState& state, const Game::Choice&, std::uint64_t,
                            const std::atomic<bool>*) override {
            asked.insert(state.PlayerNo);
            return 0;
        }
    };
    const auto positions = choicesOfAGame();
    for (const bool blind : {true, false}) {
        Seats seats;
        experiment::Playout playout;
        engine::PerPlayer<double> v{};
        for (const auto& [root, choice] : positions)
            playout.run(root, choice, 0, engine::TMoveValues{}, blind, &seats, 3, {6, 100'000},
                        experiment::RaceValue(), v);
        const std::set<int> expected = blind ? std::set<int>{1, 2, 3, 4} : std::set<int>{1};
        EXPECT_EQ(seats.asked, expected) << (blind ? "blind" : "informed");
    }
}

TEST(RaceValue, ValuesAddUpToTheGamesPointsAndFavourTheLeader) {
    DecisiveHit position;
    engine::PerPlayer<double> v{};
    for (const bool placed : {true, false}) {
        position.s.Placed = placed;
        experiment::RaceValue().values(position.s, v);
        EXPECT_NEAR(v[1] + v[2], 1.0, 1e-12);
        EXPECT_GT(v[2], v[1]);  // two fields from home against some forty
    }
}

}  // namespace
