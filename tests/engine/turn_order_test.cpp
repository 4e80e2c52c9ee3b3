// Turn order, scoring at the end of a round, games and series.

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <stdexcept>

#include "board_setup.h"

namespace {

using namespace testing_support;
using engine::GameState;

using Calls = std::vector<std::string>;
using Schedule = std::map<int, std::set<int>>;  // round -> players finishing in it

// A series driven by NextPlayer alone: a player "finishes" by having its finished count
// set to four just before its turn passes.
struct Rounds : Table {
    // NewSeries runs after the view's settings are in place, because the series takes over the
    // scoring rule from the view when it begins.
    Rounds(int players, bool placed, int games = 1, bool display = false) : Table(players, false) {
        view.placement = placed;
        view.games = games;
        view.display = display;
        game.NewSeries();
        // The swap leaves view.calls empty, so each test compares only what its own turns caused;
        // the series' opening calls stay readable in seriesStart.
        seriesStart.swap(view.calls);
    }
    Calls seriesStart;  // what NewSeries told the view
    void pass(const std::set<int>& finishing) {
        // Only the count changes, no figure is moved home, so the board does not match
        // FinishedCount in these tests and board invariants cannot be checked here.
        if (finishing.count(s.PlayerNo)) s.FinishedCount[s.PlayerNo] = engine::kMaxFigures;
        s.PlayerNo = game.NextPlayer();
    }
    // Plays the running round to its end (or to the end of the game).
    void playRound(const std::set<int>& finishing = {}) {
        // The game number is compared along with the round: when a game ends in round 1 and
        // another follows, MoveNo is 1 again and would look like the same round. PlayerNo 0 stops
        // the loop once the series is over.
        const auto round = s.MoveNo;
        const auto gameNo = s.GameNo;
        while (s.MoveNo == round && s.GameNo == gameNo && s.PlayerNo != 0) pass(finishing);
    }
    // Plays rounds until the game ends.
    void playGame(const Schedule& schedule) {
        const auto gameNo = s.GameNo;
        // GameNo stays at the last game when the series ends, so MoveNo going to 0 is what stops
        // the loop then.
        while (s.GameNo == gameNo && s.MoveNo != 0) {
            const auto it = schedule.find(static_cast<int>(s.MoveNo));
            // A round missing from the schedule is played with nobody finishing.
            playRound(it == schedule.end() ? std::set<int>{} : it->second);
        }
    }
    std::vector<double> results() const {
        // Players count from 1, so entry 0 of Result is skipped.
        return {s.Result.begin() + 1, s.Result.begin() + 1 + s.PlayerCount};
    }
};

struct PlacementCase {
    const char* what;
    int players;
    Schedule schedule;
    std::vector<double> results;
    std::int64_t rounds;
};

TEST(NextPlayer, PlacementScoresTheOrderOfFinishingAndSharesTies) {
    // With n players the places are worth n-1 down to 0, and a tie takes the average of the places
    // it covers. In the five-player case player 4 gets 4, players 1, 2 and 5 share 3, 2 and 1 for
    // 2 each, and player 3 is left with 0.
    const PlacementCase cases[] = {
        {"one by one", 4, {{10, {1}}, {12, {2}}, {15, {3}}}, {3, 2, 1, 0}, 15},
        {"two together first", 4, {{10, {1, 2}}, {12, {3}}}, {2.5, 2.5, 1, 0}, 12},
        {"last two together", 3, {{8, {1}}, {11, {2, 3}}}, {2, 0.5, 0.5}, 11},
        {"two players", 2, {{6, {1}}}, {1, 0}, 6},
        {"two players together", 2, {{6, {1, 2}}}, {0.5, 0.5}, 6},
        // Players finishing in the same round share the places they take.
        {"three together, one left", 4, {{9, {1, 2, 3}}}, {2, 2, 2, 0}, 9},
        {"all four together", 4, {{9, {1, 2, 3, 4}}}, {1.5, 1.5, 1.5, 1.5}, 9},
        {"three together in the middle", 5, {{5, {4}}, {7, {1, 2, 5}}}, {2, 2, 0, 4, 2}, 7},
        {"later player first", 3, {{4, {3}}, {5, {1}}}, {1, 0, 2}, 5},
    };
    for (const auto& c : cases) {
        Rounds t(c.players, true);
        t.playGame(c.schedule);
        EXPECT_EQ(t.results(), c.results) << c.what;
        EXPECT_EQ(t.s.AllMoves, c.rounds) << c.what;
        const double total = std::accumulate(c.results.begin(), c.results.end(), 0.0);
        // Sharing must not create or lose points: n-1 down to 0 add up to n(n-1)/2, for example 6
        // for four players. Whole and half numbers are exact in a double, so plain equality is
        // enough.
        EXPECT_EQ(total, c.players * (c.players - 1) / 2.0) << c.what;
    }
}

TEST(NextPlayer, GameGoesOnUntilFewerThanTwoArePlaying) {
    Rounds t(4, true);
    for (int r = 1; r <= 9; ++r) t.playRound();
    t.playRound({1, 2});
    // Results are already updated while the game runs: the pair holds 1.5 each after round 10 and
    // rises to 2.5, the average of 3 and 2, once player 3's finish in round 12 ends the game.
    EXPECT_EQ(t.results(), (std::vector<double>{1.5, 1.5, 0, 0}));
    EXPECT_EQ(t.s.MoveNo, 11);
    t.playRound();
    t.playRound({3});
    EXPECT_EQ(t.results(), (std::vector<double>{2.5, 2.5, 1, 0}));
    EXPECT_EQ(t.s.MoveNo, 0) << "the only game of the series is over";
}

TEST(NextPlayer, NextRoundStartsWithTheFirstPlayerStillPlaying) {
    Rounds t(3, true);
    t.playRound();
    t.playRound({1});
    EXPECT_EQ(t.s.MoveNo, 3);
    EXPECT_EQ(t.s.PlayerNo, 2);
    t.pass({});
    EXPECT_EQ(t.s.PlayerNo, 3);
    // This pass by player 3 completes round 3, so round 4 opens with player 2 again.
    t.pass({});
    EXPECT_EQ(t.s.PlayerNo, 2) << "player 1 is passed over";
    EXPECT_FALSE(t.s.ThisRound[1]) << "cleared for the new round";
}

TEST(NextPlayer, WinOnlyEndsTheGameAtOnceInTheMiddleOfTheRound) {
    // Two games are asked for, so by the time of the checks the second one is running and the
    // first one's score is read from AllResult.
    Rounds t(4, false, 2);
    for (int r = 1; r <= 4; ++r) t.playRound();
    t.pass({});
    ASSERT_EQ(t.s.PlayerNo, 2);
    t.pass({2});  // players 3 and 4 get no turn in round 5
    EXPECT_EQ(t.s.AllMoves, 5) << "the round is not counted twice";
    EXPECT_EQ(t.s.AllResult[2], 1);
    EXPECT_EQ(t.s.AllResult[1] + t.s.AllResult[3] + t.s.AllResult[4], 0);
    EXPECT_EQ(t.s.GameNo, 2);
    EXPECT_EQ(t.s.PlayerNo, 1);
    EXPECT_EQ(t.s.MoveNo, 1);
}

TEST(NextPlayer, WinOnlyFinishByTheLastPlayerEndsTheGame) {
    Rounds t(3, false);
    // Player 3 is last in the round, so the same pass ends both the round and the game; the count
    // must still be 3, not 4.
    t.playGame({{3, {3}}});
    EXPECT_EQ(t.results(), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(t.s.AllMoves, 3);
}

TEST(NextPlayer, ShowsTheMoveNumberOnlyWhileTheDisplayIsOn) {
    for (bool shown : {true, false}) {
        Rounds t(2, true);
        t.s.Shown = shown;
        t.playRound();
        t.playRound();
        EXPECT_EQ(t.view.calls, (shown ? Calls{"moveNo 2", "moveNo 3"} : Calls{}));
    }
}

TEST(Series, ThreeGamesMoveTheGaugeAndSumTheirRounds) {
    Rounds t(2, true, 3, true);
    t.playGame({{4, {1}}});
    t.playGame({{7, {2}}});
    t.playGame({{2, {1, 2}}});
    EXPECT_EQ(t.seriesStart,
              (Calls{"boardBuilt 2 4", "layout", "seriesBegun", "gauge 0", "deleteSavedGame"}));
    EXPECT_EQ(t.view.only("gauge"), (Calls{"gauge 1", "gauge 2", "gauge 3"}));
    // The last game is reported by seriesEnded instead of gameFinished, so three games give two of
    // these. The first board was built in the constructor and its call is in seriesStart.
    EXPECT_EQ(t.view.only("gameFinished").size(), 2u);
    EXPECT_EQ(t.view.only("seriesEnded").size(), 1u);
    EXPECT_EQ(t.view.only("boardBuilt").size(), 2u) << "a new board for every further game";
    EXPECT_EQ(t.s.AllMoves, 4 + 7 + 2);
    EXPECT_EQ(t.s.GameNo, 3);
    EXPECT_EQ(t.s.AllResult[1], 1 + 0 + 0.5);
    EXPECT_EQ(t.s.AllResult[2], 0 + 1 + 0.5);
    EXPECT_EQ(t.s.MoveNo, 0);
    EXPECT_EQ(t.s.PlayerNo, 0);
    EXPECT_EQ(t.random.reseeds, 3) << "every game re-seeds";
}

TEST(Series, EndOfGameCallsInOrder) {
    Rounds t(2, true, 2, true);
    t.playGame({{1, {2}}});
    // gameFinished has to come before the new board, since a view may read the ended game's Result
    // in it, as CheckingView in whole_game_test.cpp does.
    EXPECT_EQ(t.view.calls, (Calls{"gameFinished", "boardBuilt 2 4", "layout", "gauge 1"}));
    t.view.calls.clear();
    t.playGame({{1, {2}}});
    EXPECT_EQ(t.view.calls, (Calls{"gauge 2", "seriesEnded"}));
}

TEST(Series, NumberOfGamesIsReadEachTimeAGameEnds) {
    Rounds t(2, true, 1);
    // The constructor has already begun the series with one game, so only a fresh look at the view
    // when the game ends can lead to a second.
    t.view.games = 2;  // raised during the first game
    t.playGame({{3, {1}}});
    EXPECT_EQ(t.s.GameNo, 2);
    t.view.games = 0;  // anything up to the running game ends the series
    t.playGame({{3, {1}}});
    EXPECT_EQ(t.s.MoveNo, 0);
    EXPECT_EQ(t.s.AllMoves, 6);
}

TEST(Series, EndsEvenWhenTheWindowFailsAtTheSeriesEnd) {
    Rounds t(2, true);
    t.view.onSeriesEnded = [] { throw std::runtime_error("log not writable"); };
    for (int r = 1; r < 3; ++r) t.playRound();
    t.pass({1});
    // Player 2's pass closes round 3 and ends the game. The exception leaves NextPlayer before
    // pass() can assign its return value, so the zero in PlayerNo below must have been set by the
    // engine itself.
    EXPECT_THROW(t.pass({}), std::runtime_error);
    EXPECT_EQ(t.s.MoveNo, 0);
    EXPECT_EQ(t.s.PlayerNo, 0);
    EXPECT_EQ(t.s.AllMoves, 3);
}

TEST(NewSeries, ClearsTheSeriesAndBeginsTheFirstGame) {
    Table t(3, true);
    GameState& s = t.s;
    s.GameNo = 5;
    s.AllResult[2] = 3;
    // Entry 20 lies beyond the three players, so this shows that the whole array is cleared and
    // not just the part in use.
    s.AllResult[20] = 1;
    s.AllMoves = 99;
    s.Result[1] = 2;
    s.ThisRound[3] = true;
    putOnTrack(s, 2, 1, 7);
    t.view.display = true;
    t.view.placement = false;
    t.clock.value = 40000.75;
    t.game.NewSeries();
    EXPECT_EQ(t.view.calls,
              (Calls{"boardBuilt 3 4", "layout", "seriesBegun", "gauge 0", "deleteSavedGame"}));
    EXPECT_EQ(s.GameNo, 1);
    EXPECT_EQ(s.AllResult, engine::PerPlayer<double>{});
    EXPECT_EQ(s.Result, engine::PerPlayer<double>{});
    EXPECT_EQ(s.ThisRound, engine::PerPlayer<bool>{});
    EXPECT_EQ(s.AllMoves, 0);
    EXPECT_EQ(s.StartTime, 40000.75);
    EXPECT_FALSE(s.Placed);
    EXPECT_EQ(s.MoveNo, 1);
    EXPECT_EQ(s.PlayerNo, 1);
    // The figure put on the track above is back at its start: field 0, in player 2's own section.
    EXPECT_EQ(s.Figures[2][1], rec(2, 0, 2, 1));
    EXPECT_EQ(t.random.reseeds, 1);
}

TEST(NewGame, WithDisplayOffResetsThePositionWithoutTheView) {
    Table t(3, false);
    GameState& s = t.s;
    putOnTrack(s, 2, 1, 7);
    putHome(s, 3, 4, 4, true);
    putHome(s, 1, 2, 2);
    s.PlayerNo = 3;
    s.MoveNo = 40;
    t.view.display = false;
    t.game.NewGame();
    EXPECT_TRUE(t.view.calls.empty());
    // A newly built table serves as the reference, so the test need not spell out the starting
    // position.
    const Table fresh(3, false);
    EXPECT_EQ(s.TrackTags, fresh.s.TrackTags);
    EXPECT_EQ(s.HomeTags, fresh.s.HomeTags);
    EXPECT_EQ(s.Figures, fresh.s.Figures);
    EXPECT_EQ(s.StartCount, fresh.s.StartCount);
    EXPECT_EQ(s.FinishedCount, fresh.s.FinishedCount);
    EXPECT_EQ(s.PlayerNo, 1);
    EXPECT_EQ(s.MoveNo, 1);
    EXPECT_EQ(t.random.reseeds, 1);
    EXPECT_EQ(checkInvariants(s), "");
}

}  // namespace
