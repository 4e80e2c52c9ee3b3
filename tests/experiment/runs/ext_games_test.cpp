// A program that plays the six weights over the line protocol (examples/weights_player)
// plays the very games the engine's own weights play, on the same seeds, on one thread
// and on four, asked one decision at a time or for many boards at once.

#include <gtest/gtest.h>

#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace {

TEST(ExtGames, TheWeightsOverTheProtocolPlayTheEnginesGames) {
    const std::string tuned = "248,681,553,546,418,571";
    experiment::RunConfig in;
    in.players = 4;
    in.rotate = true;
    in.blocks = 12;
    in.seed = 5;
    for (const std::string& text :
         {tuned, std::string("random"), std::string("random"), std::string("100,50,0,300,0,200")})
        in.strategies.push_back(*experiment::parseStrategy(text).strategy);
    experiment::PlayOptions options;
    options.keepGames = true;
    const auto engine = experiment::playBlocks(in, 0, in.blocks, options);
    for (const std::string batch : {"batch=1:", "batch=5:", ""}) {
        experiment::RunConfig out = in;
        const auto ext = experiment::parseStrategy("ext:" + batch + "set.weights=" + tuned + ":" +
                                                   std::string(TESSARIX_WEIGHTS_PLAYER));
        ASSERT_TRUE(ext.strategy) << ext.error;
        out.strategies[0] = *ext.strategy;
        for (const std::int32_t threads : {1, 4}) {
            options.threads = threads;
            const auto program = experiment::playBlocks(out, 0, out.blocks, options);
            EXPECT_EQ(program.sums, engine.sums) << batch << " " << threads << " threads";
            ASSERT_EQ(program.games.size(), engine.games.size());
            for (std::size_t g = 0; g < engine.games.size(); ++g) {
                EXPECT_EQ(program.games[g].rounds, engine.games[g].rounds) << batch << g;
                EXPECT_EQ(program.games[g].halfPoints, engine.games[g].halfPoints) << batch << g;
            }
        }
    }
}

}  // namespace
