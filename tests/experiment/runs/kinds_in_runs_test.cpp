// A run of strategy kinds that choose through the engine's seam: the same games on any
// number of threads and however the blocks are split among processes.

#include <gtest/gtest.h>

#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace {

TEST(KindsInRuns, SearchPlaysTheSameGamesOnAnyNumberOfThreads) {
    experiment::RunConfig c;
    c.players = 3;
    c.rotate = true;
    c.blocks = 6;
    c.seed = 7;
    c.strategies = {{"search", {}, nullptr}, {"tuned", {}, nullptr}, {"random", {}, nullptr}};
    c.strategies[0] =
        *experiment::parseStrategy("search:playouts=8:rounds=2:100,0,0,300,0,0").strategy;
    c.strategies[1].values = engine::TMoveValues{false, 248, 681, 553, 546, 418, 571};
    experiment::PlayOptions options;
    options.keepGames = true;
    const auto one = experiment::playBlocks(c, 0, c.blocks, options);
    options.threads = 3;
    const auto three = experiment::playBlocks(c, 0, c.blocks, options);
    EXPECT_EQ(three.sums, one.sums);
    for (std::size_t g = 0; g < one.games.size(); ++g) {
        EXPECT_EQ(three.games[g].rounds, one.games[g].rounds) << g;
        EXPECT_EQ(three.games[g].halfPoints, one.games[g].halfPoints) << g;
    }
    // Split as other processes would play it.
    experiment::RunSums merged(c.players);
    for (auto [first, last] : {std::pair{0, 4}, {4, 6}})
        merged.merge(experiment::playBlocks(c, first, last, options).sums);
    EXPECT_EQ(merged, one.sums);
}

}  // namespace
