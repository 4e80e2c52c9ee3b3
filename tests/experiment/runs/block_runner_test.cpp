// Playing ranges of blocks: the same sums whatever the threads and however the blocks
// are split, every game exactly what the engine plays alone from the game's seed, seats
// rotated evenly, cut games left out whole, and a stop at a game boundary.

#include "experiment/runs/block_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>

#include "engine/game.h"
#include "experiment/core/seat_dice.h"
#include "experiment/stats/statistics.h"

namespace {

using experiment::PlayOptions;
using experiment::RunConfig;
using experiment::RunSums;

// The six numbers stand in the order in which a strategy text lists them; the flag in front stays
// false.
engine::TMoveValues weights(int position, int getHome, int enemyPos, int hit, int hitDist,
                            int enemyDist) {
    return {false, position, getHome, enemyPos, hit, hitDist, enemyDist};
}

// The strategies cycle through three sets of weights, so with four players S1 and S4 play alike
// under different names. The fixed seed lets separate runs be compared exactly.
RunConfig config(int players, bool rotate, bool placement, std::int64_t blocks) {
    RunConfig c;
    c.players = players;
    c.rotate = rotate;
    c.placement = placement;
    c.blocks = blocks;
    c.seed = 20261216;
    const engine::TMoveValues kinds[] = {weights(500, 1000, 200, 800, 60, 600),
                                         weights(100, 50, 0, 300, 0, 200), engine::TMoveValues{}};
    for (int i = 0; i < players; ++i)
        c.strategies.push_back({"S" + std::to_string(i + 1), kinds[i % 3]});
    return c;
}

PlayOptions threads(int t) {
    PlayOptions o;
    o.threads = t;
    return o;
}

// One thread playing the whole range gives the reference. Sums are compared for exact equality, so
// neither the order in which threads finish nor the order of merging may show in them.
TEST(BlockRunner, SumsAreTheSameForAnyThreadCountAndAnySplitOfTheBlocks) {
    for (const bool rotate : {false, true}) {
        const RunConfig c = config(4, rotate, true, 60);
        const RunSums one = experiment::playBlocks(c, 0, c.blocks, threads(1)).sums;
        EXPECT_EQ(one.blocks, 60);
        for (int t : {2, 7})
            EXPECT_EQ(experiment::playBlocks(c, 0, c.blocks, threads(t)).sums, one);

        // What another process playing the other ranges would contribute.
        RunSums merged;
        // Ranges leave out their end: 17, 1, 0 and 42 blocks make up the 60, and the empty range
        // 18 to 18 must add nothing.
        for (auto [first, last] : {std::pair{0, 17}, {17, 18}, {18, 18}, {18, 60}})
            merged.merge(experiment::playBlocks(c, first, last, threads(2)).sums);
        EXPECT_EQ(merged, one) << "rotate " << rotate;
    }
}

TEST(BlockRunner, EveryGameIsWhatTheEngineAlonePlaysFromTheGamesSeed) {
    RunConfig c = config(5, true, true, 6);
    PlayOptions o = threads(3);
    o.keepGames = true;
    const auto result = experiment::playBlocks(c, 2, 6, o);
    // Blocks 2 to 5 are played, four blocks of five games each.
    ASSERT_EQ(result.games.size(), 4u * 5u);
    for (std::size_t i = 0; i < result.games.size(); ++i) {
        // Kept games are indexed from the first block played, not from block 0. For i = 7 the game
        // is 17 and k is 2, so its seed is mixed from game 15, the first of its block.
        const std::int64_t game = 2 * 5 + static_cast<std::int64_t>(i);
        const std::int32_t k = static_cast<std::int32_t>(game % 5);
        const experiment::GameRecord& r = result.games[i];
        // The games of a block share the seed of its first game.
        EXPECT_EQ(r.seed, experiment::mixSeed(c.seed, static_cast<std::uint64_t>(game - k)));

        engine::GameState s;
        engine::NullView view;
        experiment::SeatDice dice(s);
        dice.start(r.seed);
        // A clock that stands still keeps real time out of the replayed game.
        struct : engine::Clock {
            double now() const override { return 0; }
        } clock;
        engine::Game g(s, view, dice, clock);
        s.Shown = false;
        for (int seat = 1; seat <= 5; ++seat)
            s.MoveValues[seat] = c.strategies[experiment::strategyAt(seat, k, 5)].values;
        g.BuildBoard(5, engine::kMaxFigures);
        g.NewSeries();
        while (s.PlayerNo != 0) g.TurnStep();
        EXPECT_EQ(r.rounds, s.AllMoves) << "game " << game;
        // Seats count from 1 and the record from 0. Points are doubled because shared places can
        // give halves: 1.5 points are recorded as 3.
        for (int seat = 1; seat <= 5; ++seat)
            EXPECT_EQ(r.halfPoints[seat - 1], s.Result[seat] * 2)
                << "game " << game << " seat " << seat;
    }
}

TEST(BlockRunner, RotationSeatsEveryStrategyInEverySeatOnceABlockAndKeepsTotalsExact) {
    for (int n : {2, 3, 7, 32}) {
        // For every rotation k, strategyAt must undo seatOf; otherwise points would be credited to
        // the wrong strategy.
        for (int k = 0; k < n; ++k)
            for (int st = 0; st < n; ++st)
                EXPECT_EQ(experiment::strategyAt(experiment::seatOf(st, k, n), k, n), st);
        for (int st = 0; st < n; ++st) {
            // Entry 0 stays unused, as seats count from 1. The n rotations make n marks, so n
            // entries equal to 1 mean that no seat was missed or taken twice.
            std::vector<int> seen(n + 1, 0);
            for (int k = 0; k < n; ++k) ++seen[experiment::seatOf(st, k, n)];
            EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);
        }
    }
    for (const bool placement : {true, false}) {
        const RunConfig c = config(6, true, placement, 20);
        const RunSums s = experiment::playBlocks(c, 0, c.blocks, threads(2)).sums;
        // With placement, six players share 5+4+3+2+1+0 = 15 points, or 30 halves; without it a
        // game is worth one point, or 2 halves. The 120 games thus total 3600 or 240, whether
        // added by strategy or by seat.
        const std::int64_t perGame = placement ? 6 * 5 : 2;  // in half points
        std::int64_t strategies = 0, seats = 0;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(s.strategies[i].games, 120);
            EXPECT_EQ(s.seats[i].games, 120);
            strategies += s.strategies[i].halfPoints;
            seats += s.seats[i].halfPoints;
        }
        EXPECT_EQ(strategies, 120 * perGame);
        EXPECT_EQ(seats, 120 * perGame);
        double won = 0;
        for (const auto& t : s.strategies) won += experiment::wins(t);
        EXPECT_DOUBLE_EQ(won, 120);
    }
}

TEST(BlockRunner, GamesLongerThanTheRoundLimitAreCutAndTheirBlocksLeftOutWhole) {
    RunConfig c = config(4, true, true, 30);
    PlayOptions o = threads(2);
    o.keepGames = true;
    const auto full = experiment::playBlocks(c, 0, c.blocks, o);
    std::vector<std::int64_t> rounds;
    for (const auto& g : full.games) rounds.push_back(g.rounds);
    // This puts at index 90 the value a full sort would put there, so at most 29 of the 120 games
    // are longer. Ties with the limit are not cut and can make it fewer.
    std::nth_element(rounds.begin(), rounds.begin() + 90, rounds.end());
    c.maxRounds = rounds[90];  // a quarter of the games run longer

    const auto r = experiment::playBlocks(c, 0, c.blocks, o);
    std::int64_t cut = 0, cutBlocks = 0;
    for (int b = 0; b < 30; ++b) {
        bool any = false;
        for (int k = 0; k < 4; ++k) {
            const auto& g = r.games[b * 4 + k];
            EXPECT_EQ(g.cut, full.games[b * 4 + k].rounds > c.maxRounds);
            // A cut game is recorded with exactly the limit as its rounds, any other with its full
            // length.
            EXPECT_EQ(g.rounds, std::min(full.games[b * 4 + k].rounds, c.maxRounds));
            cut += g.cut;
            // One cut game is enough to drop its block: it adds 1 to the cut games, but all four
            // games of the block leave the sums.
            any = any || g.cut;
        }
        cutBlocks += any;
    }
    // Without both a cut block and a whole one, the checks below would prove nothing.
    ASSERT_GT(cutBlocks, 0);
    ASSERT_LT(cutBlocks, 30);
    EXPECT_EQ(r.sums.cutGames, cut);
    EXPECT_EQ(r.sums.cutBlocks, cutBlocks);
    EXPECT_EQ(r.sums.blocks, 30 - cutBlocks);
    std::int64_t total = 0;
    for (const auto& t : r.sums.strategies) {
        EXPECT_EQ(t.games, (30 - cutBlocks) * 4);
        total += t.halfPoints;
    }
    // Four players share 3+2+1+0 = 6 points a game, which is 12 halves.
    EXPECT_EQ(total, (30 - cutBlocks) * 4 * 12);
}

// The run is far too long to finish, 800000 games, so it can only end early through the cancel
// flag that the progress callback sets.
TEST(BlockRunner, CancelStopsAtAGameBoundaryWithTheCompletedBlocksCounted) {
    RunConfig c = config(4, true, true, 200000);
    std::atomic<bool> cancel{false};
    PlayOptions o = threads(2);
    o.cancel = &cancel;
    o.progressInterval = std::chrono::milliseconds(1);
    std::int64_t lastSeen = 0;
    // The count is in games, not blocks, and may never fall. Since lastSeen is a plain variable,
    // calls to this callback must not overlap.
    o.progress = [&](std::int64_t done) {
        EXPECT_GE(done, lastSeen);
        lastSeen = done;
        if (done >= 100) cancel = true;
    };
    const auto r = experiment::playBlocks(c, 0, c.blocks, o);
    EXPECT_TRUE(r.cancelled);
    EXPECT_GE(r.blocksCompleted, 1);
    EXPECT_LT(r.blocksCompleted, c.blocks);
    EXPECT_EQ(r.sums.blocks + r.sums.cutBlocks, r.blocksCompleted);
    EXPECT_EQ(r.sums.games, r.sums.blocks * 4);
    std::int64_t total = 0;
    for (const auto& t : r.sums.strategies) total += t.halfPoints;
    EXPECT_EQ(total, r.sums.games * 12);
    // Games of blocks left unfinished may have been reported as done without entering the sums, so
    // the last count may be higher but not lower.
    EXPECT_GE(lastSeen, r.sums.games);
}

TEST(BlockRunner, BlockPointsAddUpToTheStrategySums) {
    const RunConfig c = config(3, true, false, 25);
    PlayOptions o = threads(2);
    o.keepBlocks = true;
    // The range decides what is played, not c.blocks: blocks 5 to 29 run, and their results are
    // stored from index 0.
    const auto r = experiment::playBlocks(c, 5, 30, o);
    for (int i = 0; i < 3; ++i) {
        std::int64_t sum = 0, squares = 0;
        for (int b = 0; b < 25; ++b) {
            EXPECT_TRUE(r.blockDone[b]);
            // Each block holds one entry per strategy, so b = 2 and i = 1 is entry 7, the second
            // strategy in block 7.
            const std::int64_t x = r.blockPoints[b * 3 + i];
            sum += x;
            squares += x * x;
        }
        EXPECT_EQ(sum, r.sums.strategies[i].halfPoints);
        // The square is taken of a block's total, not of each game. Games of 2, 0 and 2 halves
        // give x = 4 and add 16, where squaring game by game would add 8.
        EXPECT_EQ(squares, r.sums.strategies[i].blockSquares);
    }
}

}  // namespace
