// The statistics against values worked out by hand on tiny tables of games.

#include "experiment/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using experiment::GameOutcome;
using experiment::RunSums;

GameOutcome game(std::initializer_list<double> points, std::int64_t rounds = 10) {
    GameOutcome g;
    g.rounds = rounds;
    int seat = 1;
    for (double p : points) g.points[seat++] = p;
    return g;
}

TEST(Statistics, MeansIntervalsAndPairedDifferencesOfUnrotatedGames) {
    // Three players, placement: 3 points in all per game.
    RunSums s(3);
    const GameOutcome games[] = {game({2, 1, 0}, 10), game({2, 0, 1}, 20), game({0.5, 2, 0.5}, 30),
                                 game({1, 2, 0}, 40)};
    for (const GameOutcome& g : games) s.addBlock(std::span(&g, 1));

    // Strategy 1: 2, 2, 0.5, 1 -> mean 1.375, sample variance 0.5625, t(3) = 3.18245.
    const auto m = experiment::pointsPerGame(s.strategies[0], 1);
    EXPECT_DOUBLE_EQ(m.estimate, 1.375);
    EXPECT_NEAR(m.halfWidth(), 3.18245 * std::sqrt(0.5625 / 4), 1e-12);
    // Wins: games 1, 2 alone -> 2 of 4; strategy 2 wins games 3 and 4.
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[0]), 2);
    const auto w = experiment::winShare(s.strategies[0]);
    EXPECT_DOUBLE_EQ(w.estimate, 0.5);
    EXPECT_NEAR(w.low, 0.15003, 1e-5);  // Wilson, n = 4, p = 0.5
    EXPECT_NEAR(w.high, 0.84997, 1e-5);
    // 1 minus 2 per game: 1, 2, -1.5, -1 -> mean 0.125, variance 8.1875 / 3.
    const auto d = experiment::difference(s, 0, 1, 1);
    EXPECT_DOUBLE_EQ(d.estimate, 0.125);
    EXPECT_NEAR(d.halfWidth(), 3.18245 * std::sqrt(8.1875 / 3 / 4), 1e-12);
    EXPECT_DOUBLE_EQ(experiment::meanRounds(s), 25);
    EXPECT_EQ(s.seats[2].halfPoints, 3);  // seat 3: 0 + 1 + 0.5 + 0
}

TEST(Statistics, RotatedBlocksCountPerStrategyAndTheirSpreadIsBetweenBlocks) {
    RunSums s(3);
    // Block 1: seat 1 always wins, so each strategy gets 2 + 1 + 0 whatever it is.
    const GameOutcome b1[] = {game({2, 1, 0}), game({2, 1, 0}), game({2, 1, 0})};
    // Block 2: game 0 S1 S2 S3 in seats 1 2 3; game 1 S3 S1 S2; game 2 S2 S3 S1.
    const GameOutcome b2[] = {game({2, 1, 0}), game({0, 2, 1}), game({1, 0, 2})};
    s.addBlock(b1);
    s.addBlock(b2);
    // Block 2: S1 gets 2 + 2 + 2 = 6, S2 1 + 1 + 1 = 3, S3 0.
    EXPECT_EQ(s.strategies[0].games, 6);
    EXPECT_EQ(s.strategies[0].halfPoints, 2 * (3 + 6));
    EXPECT_EQ(s.seats[0].halfPoints, 2 * (6 + 3));
    EXPECT_EQ(s.seats[0].games, 6);
    // S1 per game: block means 1 and 2 -> 1.5, spread of block totals (3, 6): var 4.5.
    const auto m = experiment::pointsPerGame(s.strategies[0], 3);
    EXPECT_DOUBLE_EQ(m.estimate, 1.5);
    EXPECT_NEAR(m.halfWidth(), 12.7062 * std::sqrt(4.5 / 2) / 3, 1e-9);
    // S1 - S3 per block: 0 and 6 -> per game 1, var of block differences 18.
    const auto d = experiment::difference(s, 0, 2, 3);
    EXPECT_DOUBLE_EQ(d.estimate, 1.0);
    EXPECT_NEAR(d.halfWidth(), 12.7062 * std::sqrt(18.0 / 2) / 3, 1e-9);
    // S1 wins block 1's game in which it sits in seat 1, and all three of block 2.
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[0]), 4);
}

TEST(Statistics, TiesOnTopShareTheWin) {
    RunSums s(3);
    const GameOutcome games[] = {game({1.5, 1.5, 0}), game({1, 1, 1})};
    for (const GameOutcome& g : games) s.addBlock(std::span(&g, 1));
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[0]), 0.5 + 1.0 / 3);
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[2]), 1.0 / 3);
}

TEST(Statistics, StudentQuantilesAndTooFewBlocks) {
    const std::pair<int, double> table[] = {{1, 12.7062},     {4, 2.77645},  {11, 2.20099},
                                            {20, 2.08596},    {30, 2.04227}, {120, 1.97993},
                                            {100000, 1.95999}};
    for (auto [dof, t] : table) EXPECT_NEAR(experiment::studentT95(dof), t, 2e-5) << dof;
    const auto one = experiment::blockMean(4, 16, 1, 0.5);
    EXPECT_DOUBLE_EQ(one.estimate, 2.0);
    EXPECT_TRUE(std::isnan(one.low));
    EXPECT_TRUE(std::isnan(experiment::blockMean(0, 0, 0, 1).estimate));
}

}  // namespace
