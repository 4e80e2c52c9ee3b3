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

// A chooser that thinks long: the stop comes while it thinks (it sets the flag itself at
// its `stopAt`-th decision, as a Ctrl-C would, and keeps that decision's key), and it
// answers in haste.
struct StopCall {
    std::atomic<bool> flag{false};
    std::int64_t at = 0;
    std::uint64_t key = 0;
};
class Hurried final : public experiment::MoveChooser {
public:
    explicit Hurried(StopCall& stop) : stop_(stop) {}
    std::int32_t choose(const engine::GameState&, const engine::Game::Choice&, std::uint64_t key,
                        const std::atomic<bool>* stop) override {
        EXPECT_EQ(stop, &stop_.flag);  // the run's own flag reaches it
        if (++decisions_ == stop_.at) {
            stop_.key = key;
            stop_.flag = true;
        }
        return 0;
    }

private:
    StopCall& stop_;
    std::int64_t decisions_ = 0;
};
class HurriedKind final : public experiment::StrategyKind {
public:
    explicit HurriedKind(StopCall& stop) : stop_(stop) {}
    std::string text() const override { return "hurried"; }
    std::unique_ptr<experiment::MoveChooser> makeChooser() const override {
        return std::make_unique<Hurried>(stop_);
    }

private:
    StopCall& stop_;
};

TEST(KindsInRuns, AGameInWhichAChooserWasToldToStopIsNotCounted) {
    experiment::RunConfig c;
    c.players = 2;
    c.blocks = 50;
    c.seed = 3;
    StopCall stop;
    stop.at = 150;  // a few games in
    c.strategies = {{"hurried", {}, std::make_shared<HurriedKind>(stop)}, {"random", {}, nullptr}};
    experiment::PlayOptions options;
    options.cancel = &stop.flag;
    options.keepGames = true;
    const auto r = experiment::playBlocks(c, 0, c.blocks, options);
    EXPECT_TRUE(r.cancelled);
    ASSERT_GE(r.blocksCompleted, 1);
    ASSERT_LT(r.blocksCompleted, c.blocks);
    EXPECT_EQ(r.sums.games, r.blocksCompleted);
    // The game of the stop, whose key names it, is none of those counted.
    for (std::int64_t g = 0; g < r.blocksCompleted; ++g)
        for (std::uint64_t k = 0; k < 1000; ++k)
            ASSERT_NE(experiment::mixSeed(experiment::gameSeed(c, g), k), stop.key) << g;
    EXPECT_EQ(r.games[static_cast<std::size_t>(r.blocksCompleted)].rounds, -1);
}

}  // namespace
