// Whole seeded games: the invariants after every turn step, the scores of every game,
// and the same play whether the display is on or off.

#include <gtest/gtest.h>

#include <numeric>

#include "board_setup.h"
#include "engine/default_random.h"
#include "testing/long_tests.h"
#include "testing/seeded_series.h"

namespace {

using namespace testing_support;
using engine::GameState;

// Checks each finished game's scores as the engine reports the game's end, and
// counts what was painted.
class CheckingView final : public engine::NullView {
public:
    // The view keeps a reference and reads the engine's live state during the callbacks, so the
    // state must outlive the view.
    explicit CheckingView(const GameState& s) : s_(s) {}

    void showDice(std::int32_t) override { ++paints; }
    void fillTrackField(std::int32_t, std::int32_t) override { ++paints; }
    void fillHomeField(std::int32_t, std::int32_t, std::int32_t) override { ++paints; }
    void showStartCount(std::int32_t, std::int32_t) override { ++paints; }
    void showMoveNo(std::int64_t) override { ++paints; }
    void gameFinished() override { gameOver(); }
    void seriesEnded() override {
        // The last game gets no gameFinished call, so it is checked and counted here before the
        // totals of the series are compared.
        gameOver();
        seriesOver = true;
        EXPECT_EQ(s_.AllMoves, moves);
        const int n = s_.PlayerCount;
        EXPECT_EQ(std::accumulate(s_.AllResult.begin() + 1, s_.AllResult.begin() + 1 + n, 0.0),
                  gamesEnded * gameTotal());
    }

    std::int64_t paints = 0;
    int gamesEnded = 0;
    std::int64_t moves = 0;
    bool seriesOver = false;

private:
    double gameTotal() const {
        const int n = s_.PlayerCount;
        // By placement the places n-1 down to 0 are shared out, 6 points for four players;
        // otherwise the winner alone gets 1.
        return s_.Placed ? n * (n - 1) / 2.0 : 1.0;
    }
    // Runs while Result still holds the game just ended.
    void gameOver() {
        ++gamesEnded;
        // MoveNo still holds the last round of the ended game during the callback. Summed over the
        // games it must equal AllMoves, which seriesEnded compares.
        moves += s_.MoveNo;
        const int n = s_.PlayerCount;
        const double total = std::accumulate(s_.Result.begin() + 1, s_.Result.begin() + 1 + n, 0.0);
        EXPECT_EQ(total, gameTotal()) << "game " << s_.GameNo << " of " << n << " players";
        int finished = 0;
        for (int p = 1; p <= n; ++p) finished += s_.FinishedCount[p] == s_.FigureCount;
        // A placement game runs until at most one player is left, and finishing together in the
        // last round can bring all n home, so n - 1 is a lower bound.
        EXPECT_GE(finished, s_.Placed ? n - 1 : 1);
    }
    const GameState& s_;
};

// One seeded series, checked as it goes; the display switch decides between rebuilt and
// reset boards.
using SeededSeries = testing_support::SeededSeries<CheckingView>;

testing_support::SeriesPlan plan(int players, std::uint64_t seed, bool placed, bool display,
                                 int games, const std::vector<engine::TMoveValues>& values) {
    return {players, seed, games, placed, display, values};
}

const std::vector<engine::TMoveValues> kRandom = {engine::TMoveValues{}};
const std::vector<engine::TMoveValues> kWeighted = {
    weights(100, 50, 300, 200, 60, 600),  // every term, HitDist by progress
    weights(340, 0, 0, 1000, 60, 0),      // HitDist by count
    weights(0, 1000, 0, 0, 1000, 1000),
    weights(7, 3, 1, 1, 1, 999),
};
const std::vector<engine::TMoveValues> kMixed = {engine::TMoveValues{}, kWeighted[0], kWeighted[1]};

// Plays a series with the display on and the same series with it off, step by step,
// checking both agree and the board holds together after every step.
void playSeriesBothWays(int players, std::uint64_t seed, bool placed, int games,
                        const std::vector<engine::TMoveValues>& values) {
    SeededSeries on(plan(players, seed, placed, true, games, values));
    SeededSeries off(plan(players, seed, placed, false, games, values));
    // The limit keeps a game that never ends from hanging the test; the assertion after the loop
    // then reports the seed.
    constexpr std::int64_t kStepLimit = 5'000'000;
    std::int64_t steps = 0;
    while (!off.view.seriesOver && steps < kStepLimit) {
        on.game.TurnStep();
        off.game.TurnStep();
        ++steps;
        // Checking one board is enough, because the comparison that follows requires the other to
        // be in the same state.
        const std::string broken = checkInvariants(off.s);
        ASSERT_EQ(broken, "") << "seed " << seed << " step " << steps;
        ASSERT_EQ(stateDifference(on.s, off.s), "") << "seed " << seed << " step " << steps;
    }
    ASSERT_TRUE(off.view.seriesOver) << "seed " << seed << " never ended";
    EXPECT_TRUE(on.view.seriesOver);
    EXPECT_EQ(off.view.gamesEnded, games);
    EXPECT_EQ(off.view.paints, 0) << "nothing is painted while the display is off";
    EXPECT_GT(on.view.paints, 0);
}

struct Config {
    int players;
    int seeds;
};

void playMany(const Config& c, const std::vector<engine::TMoveValues>& values) {
    for (int seed = 1; seed <= testing_support::longTestShare(c.seeds); ++seed) {
        for (bool placed : {true, false}) {
            // Seeds stay below 1000 per configuration, so adding 1000 for each player keeps the
            // ranges apart: two players use 2001 and up, three use 3001 and up.
            playSeriesBothWays(c.players, 1000 * c.players + seed, placed, 4, values);
            // A failed ASSERT returns only from playSeriesBothWays, so the failure has to be
            // looked for here to stop the remaining seeds.
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(WholeGames, RandomPlayersKeepTheInvariantsAndScoreEveryGameInFull) {
    for (const Config c : {Config{2, 150}, Config{3, 100}, Config{4, 100}, Config{7, 30}})
        playMany(c, kRandom);
}

TEST(WholeGames, WeightedPlayersKeepTheInvariantsAndScoreEveryGameInFull) {
    for (const Config c : {Config{2, 150}, Config{3, 100}, Config{4, 100}, Config{7, 30}})
        playMany(c, kWeighted);
}

TEST(WholeGames, MixedPlayersKeepTheInvariantsAndScoreEveryGameInFull) {
    for (const Config c : {Config{2, 50}, Config{4, 50}, Config{7, 10}}) playMany(c, kMixed);
}

TEST(WholeGames, ThirtyTwoPlayersKeepTheInvariantsOverAMillionSteps) {
    for (bool placed : {true, false}) {
        // With 1000 games planned, the loop ends at the step count or at the end of the series,
        // whichever comes first. Each scoring rule gets up to 500,000 steps, which makes the
        // million.
        SeededSeries run(plan(32, 32, placed, false, 1000, kMixed));
        const int steps = testing_support::longTestShare(500'000);
        for (int step = 0; step < steps && !run.view.seriesOver; ++step) {
            run.game.TurnStep();
            const std::string broken = checkInvariants(run.s);
            ASSERT_EQ(broken, "") << "step " << step;
        }
        EXPECT_EQ(run.view.paints, 0);
    }
}

TEST(WholeGames, SameSeedReplaysTheSameSeries) {
    SeededSeries a(plan(4, 77, true, false, 3, kMixed));
    SeededSeries b(plan(4, 77, true, false, 3, kMixed));
    // Only the first series controls the loop. If the second took a different course, it would not
    // be over at the same step or its final state would differ.
    while (!a.view.seriesOver) {
        a.game.TurnStep();
        b.game.TurnStep();
    }
    EXPECT_TRUE(b.view.seriesOver);
    EXPECT_EQ(stateDifference(a.s, b.s), "");
}

}  // namespace
