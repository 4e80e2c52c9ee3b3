// A game in which an external player fails is not counted: its block is left out whole,
// the failure is counted for its strategy by kind, and every other block counts exactly
// as it would without the failures. (Asked for many boards at once, every game of the
// failed request would fail.)

#include <gtest/gtest.h>

#include "experiment/core/player_failures.h"
#include "experiment/players/ext_protocol.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace {

experiment::RunConfig fakeRun(const std::string& mode) {
    experiment::RunConfig c;
    c.players = 2;
    c.rotate = true;
    c.blocks = 10;
    c.seed = 11;
    c.strategies = {*experiment::parseStrategy("ext:batch=1:time=500:python3 " +
                                               std::string(TESSARIX_SOURCE_DIR) +
                                               "/tests/fakes/fake_player.py " + mode)
                         .strategy,
                    *experiment::parseStrategy("random").strategy};
    return c;
}

TEST(ExtFailures, AFailedGamesBlockIsLeftOutAndTheOthersCountAsWithoutFailures) {
    experiment::setFailureLimit(1000);  // every failure counted, none stopping the run
    experiment::PlayOptions options;
    options.keepBlocks = true;
    options.threads = 2;
    const auto good = experiment::playBlocks(fakeRun("good"), 0, 10, options);
    const auto flaky = experiment::playBlocks(fakeRun("flaky"), 0, 10, options);
    ASSERT_EQ(good.sums.failedGames, 0);
    std::int64_t failedBlocks = 0;
    experiment::RunSums kept(2);
    for (std::int64_t b = 0; b < 10; ++b) {
        ASSERT_TRUE(flaky.blockDone[b]);
        if (flaky.blockCut[b]) {
            ++failedBlocks;
            continue;
        }
        // A block without a failure plays as the well-behaved player's does.
        for (std::int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(flaky.blockPoints[b * 2 + i], good.blockPoints[b * 2 + i]) << b;
    }
    EXPECT_GT(failedBlocks, 0);
    EXPECT_LT(failedBlocks, 10);
    EXPECT_EQ(flaky.sums.failedBlocks, failedBlocks);
    EXPECT_EQ(flaky.sums.blocks, 10 - failedBlocks);
    EXPECT_EQ(flaky.sums.games, 2 * (10 - failedBlocks));
    EXPECT_GE(flaky.sums.failedGames, failedBlocks);
    const auto garbage = static_cast<std::size_t>(experiment::FailureKind::Garbage);
    EXPECT_EQ(flaky.sums.failures[0][garbage], flaky.sums.failedGames);
    EXPECT_EQ(flaky.sums.failures[1], (std::array<std::int64_t, 5>{}));
    EXPECT_EQ(flaky.sums.strategies[0].games, flaky.sums.games);
    // The same failures on a rerun: the keys, and so the failing decisions, are the seed's.
    EXPECT_EQ(experiment::playBlocks(fakeRun("flaky"), 0, 10, options).sums, flaky.sums);
}

}  // namespace
