// The statistics against values worked out by hand on tiny tables of games.

#include "experiment/stats/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "experiment/core/run_config.h"

namespace {

using experiment::GameOutcome;
using experiment::RunSums;

experiment::RunConfig table(std::int32_t players, bool rotate) {
    experiment::RunConfig c;
    c.players = players;
    c.rotate = rotate;
    return c;
}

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
    const auto m = experiment::pointsPerGame(s.strategies[0], table(3, false));
    EXPECT_DOUBLE_EQ(m.estimate, 1.375);
    EXPECT_NEAR(m.low, 1.375 - 3.18245 * std::sqrt(0.5625 / 4), 1e-12);
    EXPECT_EQ(m.high, 2);  // 2.57 by Student's t, cut at the 2 points a game can give
    // Wins: games 1, 2 alone -> 2 of 4; strategy 2 wins games 3 and 4.
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[0]), 2);
    const auto w = experiment::winShare(s.strategies[0]);
    EXPECT_DOUBLE_EQ(w.estimate, 0.5);
    EXPECT_NEAR(w.low, 0.15003, 1e-5);  // Wilson, n = 4, p = 0.5
    EXPECT_NEAR(w.high, 0.84997, 1e-5);
    // 1 minus 2 per game: 1, 2, -1.5, -1 -> mean 0.125, variance 8.1875 / 3.
    const auto d = experiment::difference(s, 0, 1, table(3, false));
    EXPECT_DOUBLE_EQ(d.estimate, 0.125);
    // 0.125 +- 2.63 by Student's t, cut to the -2..+2 a difference can be.
    EXPECT_NEAR(experiment::blockMean(s.pair(0, 1).halfDiff, s.pair(0, 1).halfDiffSquares, 4, 0.5)
                    .halfWidth(),
                3.18245 * std::sqrt(8.1875 / 3 / 4), 1e-12);
    EXPECT_EQ(d.low, -2);
    EXPECT_EQ(d.high, 2);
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
    // The t interval of two blocks, 1.5 +- 6.35, reaches far past the 0..2 points a game
    // can give: it is cut there.
    const auto m = experiment::pointsPerGame(s.strategies[0], table(3, true));
    EXPECT_DOUBLE_EQ(m.estimate, 1.5);
    const experiment::Tally& t = s.strategies[0];
    EXPECT_NEAR(experiment::blockMean(t.halfPoints, t.blockSquares, t.blocks, 0.5 / 3).halfWidth(),
                12.7062 * std::sqrt(4.5 / 2) / 3, 1e-9);
    EXPECT_DOUBLE_EQ(m.low, 0);
    EXPECT_DOUBLE_EQ(m.high, 2);
    // S1 - S3 per block: 0 and 6 -> per game 1, var of block differences 18; +-12.7 is cut
    // to the -2..+2 a difference can be.
    const auto d = experiment::difference(s, 0, 2, table(3, true));
    EXPECT_DOUBLE_EQ(d.estimate, 1.0);
    EXPECT_DOUBLE_EQ(d.low, -2);
    EXPECT_DOUBLE_EQ(d.high, 2);
    // S1 wins block 1's game in which it sits in seat 1, and all three of block 2.
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[0]), 4);
}

TEST(Statistics, IntervalsStayWithinWhatIsPossible) {
    // Ten games of which strategy 1 takes points in one: 0.1 +- 0.226 by Student's t,
    // below 0 unless cut; the top end stays where it is.
    // Two players by placement and three by the win alone: 1 point a game at the most.
    struct Case {
        std::int32_t players;
        bool placement;
        double most;
    };
    for (const Case c : {Case{2, true, 1.0}, Case{3, false, 1.0}}) {
        RunSums s(c.players);
        for (int g = 0; g < 10; ++g) {
            const GameOutcome o = g == 0 ? game({1, 0, 0}) : game({0, 1, 0});
            s.addBlock(std::span(&o, 1));
        }
        experiment::RunConfig run = table(c.players, false);
        run.placement = c.placement;
        const auto m = experiment::pointsPerGame(s.strategies[0], run);
        EXPECT_DOUBLE_EQ(m.estimate, 0.1);
        EXPECT_EQ(m.low, 0);
        EXPECT_NEAR(m.high, 0.1 + 2.26216 * std::sqrt(0.1 / 10), 1e-5);
        const auto other = experiment::pointsPerGame(s.strategies[1], run);
        EXPECT_EQ(other.high, c.most);
        EXPECT_NEAR(other.low, 0.9 - 2.26216 * std::sqrt(0.1 / 10), 1e-5);
        const auto d = experiment::difference(s, 0, 1, run);
        EXPECT_DOUBLE_EQ(d.estimate, -0.8);
        EXPECT_EQ(d.low, -c.most);
    }
    // Too few blocks for an interval: nothing to cut, still none.
    const auto none = experiment::within(experiment::Interval{0.5, NAN, NAN}, 0, 1);
    EXPECT_TRUE(std::isnan(none.low) && std::isnan(none.high));
    EXPECT_EQ(experiment::mostPointsPerGame(table(32, false)), 31);
}

TEST(Statistics, TiesOnTopShareTheWin) {
    RunSums s(3);
    const GameOutcome games[] = {game({1.5, 1.5, 0}), game({1, 1, 1})};
    for (const GameOutcome& g : games) s.addBlock(std::span(&g, 1));
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[0]), 0.5 + 1.0 / 3);
    EXPECT_DOUBLE_EQ(experiment::wins(s.strategies[2]), 1.0 / 3);
}

// A rotated block of 4 games in which strategy 0 wins the games listed in `won` (by game
// number) and strategy 1 the others; the rest place behind, without ties.
std::vector<GameOutcome> rotatedBlock(const std::vector<bool>& won) {
    std::vector<GameOutcome> block;
    for (std::int32_t k = 0; k < 4; ++k) {
        GameOutcome g;
        g.rounds = 100;
        const std::int32_t winner = won[k] ? 0 : 1;
        std::int32_t next = 2;
        for (std::int32_t st = 0; st < 4; ++st) {
            const std::int32_t seat = experiment::seatOf(st, k, 4);
            g.points[seat] = st == winner ? 3 : st == (winner ^ 1) ? 2 : next-- - 1;
        }
        block.push_back(g);
    }
    return block;
}

// Share of R seeded runs of B blocks whose 95 % win-share interval for strategy 0 holds
// the true share p, the blocks drawn by `draw` (which games of the block it wins).
double coverage(double p, const std::function<std::vector<bool>(std::mt19937_64&)>& draw,
                bool blockInterval) {
    constexpr int kRuns = 1000, kBlocks = 100;
    std::mt19937_64 random(20261216);
    int covered = 0;
    for (int run = 0; run < kRuns; ++run) {
        RunSums s(4);
        for (int b = 0; b < kBlocks; ++b) s.addBlock(rotatedBlock(draw(random)));
        const auto& t = s.strategies[0];
        const auto w = blockInterval ? experiment::winShare(t)
                                     : experiment::wilson(experiment::wins(t), 4.0 * kBlocks);
        covered += w.low <= p && p <= w.high;
    }
    return static_cast<double>(covered) / kRuns;
}

TEST(Statistics, WinShareIntervalsOfRotatedBlocksCoverTheTrueShare) {
    // All or nothing: strategy 0 wins every game of a block with probability 0.3 (as
    // when the block's games repeat each other), so a block is one trial, not four.
    const auto allOrNothing = [](std::mt19937_64& r) {
        const bool w = std::bernoulli_distribution(0.3)(r);
        return std::vector<bool>(4, w);
    };
    // Balanced: exactly one or two games of every block (as when a strong strategy's
    // wins are spread over the seats), much steadier than four independent games.
    const auto balanced = [](std::mt19937_64& r) {
        std::vector<bool> won(4, false);
        won[0] = true;
        won[2] = std::bernoulli_distribution(0.5)(r);
        return won;
    };
    const double blockOnTrials = coverage(0.3, allOrNothing, true);
    EXPECT_GT(blockOnTrials, 0.93);
    EXPECT_LT(blockOnTrials, 0.975);
    const double blockBalanced = coverage(0.375, balanced, true);
    EXPECT_GT(blockBalanced, 0.93);
    EXPECT_LT(blockBalanced, 0.975);
    // What an interval over games as if independent gives on the same runs: far too
    // narrow in the first case, far too wide in the second.
    EXPECT_LT(coverage(0.3, allOrNothing, false), 0.8);
    EXPECT_GT(coverage(0.375, balanced, false), 0.995);
}

TEST(Statistics, WinShareOfBlocksWithoutSpreadOrWithOneBlock) {
    RunSums one(4);
    one.addBlock(rotatedBlock({true, false, true, false}));
    const auto w1 = experiment::winShare(one.strategies[0]);
    EXPECT_DOUBLE_EQ(w1.estimate, 0.5);
    EXPECT_TRUE(std::isnan(w1.low));
    // Strategy 1 never wins: the blocks are the trials (Wilson's upper end for 0 of 3).
    RunSums none(4);
    for (int b = 0; b < 3; ++b) none.addBlock(rotatedBlock({true, true, true, true}));
    const auto w0 = experiment::winShare(none.strategies[1]);
    EXPECT_DOUBLE_EQ(w0.estimate, 0);
    EXPECT_NEAR(w0.high, experiment::wilson(0, 3).high, 1e-12);
    // Strategy 0 wins games 0 and 2 of every block: no spread between blocks.
    RunSums same(4);
    for (int b = 0; b < 3; ++b) same.addBlock(rotatedBlock({true, false, true, false}));
    const auto w2 = experiment::winShare(same.strategies[0]);
    EXPECT_DOUBLE_EQ(w2.low, 0.5);
    EXPECT_DOUBLE_EQ(w2.high, 0.5);
}

TEST(Statistics, WideCountsAddUpWithOrWithoutCarries) {
    experiment::WideCount a, b;
    a.add(std::int64_t{3} << 40);
    a.add((std::int64_t{1} << 32) - 1);
    b.add(1);
    experiment::WideCount merged = a;
    merged.merge(b);
    // The words of a and b added without a carry, as a reduction over processes does.
    experiment::WideCount raw{a.high + b.high, a.low + b.low};
    EXPECT_EQ(merged, raw);
    EXPECT_EQ(merged.value(),
              static_cast<long double>((std::int64_t{3} << 40) + (std::int64_t{1} << 32)));
    EXPECT_FALSE(merged == a);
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
