// Luck, skill and remainder by a model: they add up to the result minus the start value in
// every game for every player, a player that plays the model's own moves loses nothing by
// them, and the replayed games are the run's.

#include "experiment/runs/luck_skill.h"

#include <gtest/gtest.h>

#include "experiment/players/net_strategy.h"
#include "experiment/players/strategy_text.h"
#include "testing/seeded_series.h"

namespace {

const std::string kModel = std::string(TESSARIX_SOURCE_DIR) + "/models/four-players.net";

std::shared_ptr<const experiment::ValueModel> model() {
    static const auto m = [] {
        auto parsed = experiment::readModelFile(kModel);
        EXPECT_TRUE(parsed.model) << parsed.error;
        return std::make_shared<const experiment::ValueModel>(*parsed.model);
    }();
    return m;
}

experiment::RunConfig run(std::int32_t players, const std::vector<std::string>& specs,
                          std::int64_t blocks, std::uint64_t seed) {
    experiment::RunConfig c;
    c.players = players;
    c.rotate = true;
    c.blocks = blocks;
    c.seed = seed;
    for (std::int32_t i = 0; i < players; ++i) {
        const auto parsed =
            experiment::parseStrategy(specs[static_cast<std::size_t>(i) % specs.size()]);
        EXPECT_TRUE(parsed.strategy) << parsed.error;
        c.strategies.push_back(*parsed.strategy);
    }
    return c;
}

struct Played {
    experiment::RangeResult run;
    std::vector<experiment::GameLuck> luck;
};

Played playAndTakeApart(const experiment::RunConfig& c, std::int32_t threads = 1) {
    experiment::PlayOptions options;
    options.keepGames = true;
    Played p{experiment::playBlocks(c, 0, c.blocks, options), {}};
    p.luck = experiment::replayGames(c, model(), p.run.games, 0, threads);
    return p;
}

TEST(LuckSkill, PartsAddUpToTheResultMinusTheStartInEveryGameForEveryPlayer) {
    const std::string net = "net:" + kModel;
    const struct {
        std::int32_t players;
        std::vector<std::string> specs;
    } cases[] = {
        {2, {"random", "248,681,553,546,418,571"}},
        {3, {net, "random", "100,50,0,300,0,200"}},
        {4, {net, "248,681,553,546,418,571", "random", "500,1000,200,800,60,600"}},
        {6, {"random", net, "248,681,553,546,418,571"}},
        {4, {"search:playouts=4:rounds=2:" + net, "random"}},
    };
    for (const auto& k : cases) {
        const experiment::RunConfig c = run(k.players, k.specs, 2, 20270102);
        const Played p = playAndTakeApart(c);
        ASSERT_EQ(p.luck.size(), p.run.games.size());
        bool someLuck = false, someSkill = false, someRest = false;
        for (std::size_t g = 0; g < p.luck.size(); ++g) {
            const experiment::GameLuck& l = p.luck[g];
            ASSERT_TRUE(l.whole) << k.players << " players, game " << g;
            for (std::int32_t s = 1; s <= k.players; ++s) {
                EXPECT_EQ(l.result[s], p.run.games[g].halfPoints[s - 1] * 500'000);
                EXPECT_EQ(l.luck[s] + l.skillOwn[s] + l.skillOthers[s] + l.remainder[s],
                          l.result[s] - l.start[s])
                    << k.players << " players, game " << g << ", seat " << s;
                someLuck |= l.luck[s] != 0;
                someSkill |= l.skillOwn[s] != 0;
                someRest |= l.remainder[s] != 0;
            }
        }
        EXPECT_TRUE(someLuck && someSkill && someRest) << k.players << " players";
    }
}

TEST(LuckSkill, TheModelsOwnMovesCostNothingAndOthersDo) {
    const std::string net = "net:" + kModel;
    const experiment::RunConfig c = run(4, {net, "random", "248,681,553,546,418,571", net}, 3, 5);
    const Played p = playAndTakeApart(c);
    std::array<std::int64_t, 4> cost{};
    for (std::size_t g = 0; g < p.luck.size(); ++g)
        for (std::int32_t s = 1; s <= 4; ++s)
            cost[static_cast<std::size_t>(experiment::strategyAt(s, static_cast<int>(g % 4), 4))] -=
                p.luck[g].skillOwn[s];
    EXPECT_EQ(cost[0], 0);
    EXPECT_EQ(cost[3], 0);
    EXPECT_GT(cost[1], cost[2]);  // random play costs more than the tuned weights
    EXPECT_GT(cost[2], 0);
}

TEST(LuckSkill, TheSameOnAnyNumberOfThreadsAndRefusesAReplayThatDiffers) {
    const experiment::RunConfig c =
        run(3, {"net:" + kModel, "random", "248,681,553,546,418,571"}, 2, 11);
    const Played one = playAndTakeApart(c, 1);
    const Played three = playAndTakeApart(c, 3);
    for (std::size_t g = 0; g < one.luck.size(); ++g) {
        EXPECT_EQ(one.luck[g].luck, three.luck[g].luck);
        EXPECT_EQ(one.luck[g].skillOthers, three.luck[g].skillOthers);
        EXPECT_EQ(one.luck[g].remainder, three.luck[g].remainder);
    }
    // Step by step, as a record of the game shows them: they add up to the game's parts.
    const std::vector<experiment::StepParts> steps = experiment::stepLuckSkill(c, model(), 1);
    experiment::GameLuck sum;
    for (const experiment::StepParts& step : steps)
        for (std::int32_t s = 1; s <= 3; ++s) {
            sum.luck[s] += step.luck[s];
            sum.remainder[s] += step.remainder[s];
        }
    EXPECT_EQ(sum.luck, one.luck[1].luck);
    EXPECT_EQ(sum.remainder, one.luck[1].remainder);
    // A record of another game: the replay says so instead of measuring another game.
    std::vector<experiment::GameRecord> other = one.run.games;
    other[1].rounds += 1;
    EXPECT_THROW(experiment::replayGames(c, model(), other, 0, 2), std::runtime_error);
    // Games not played or cut are not taken apart.
    other = one.run.games;
    other[0].rounds = -1;
    other[2].cut = true;
    const auto parts = experiment::replayGames(c, model(), other, 0, 1);
    EXPECT_FALSE(parts[0].whole);
    EXPECT_FALSE(parts[2].whole);
    EXPECT_TRUE(parts[1].whole);
}

TEST(LuckSkill, AFinishedPlayersEquityIsThePointsItsPlaceGives) {
    experiment::LuckSkillYardstick yardstick(model());
    engine::GameState s = testing_support::freshBoard(4);
    s.MoveNo = 10;
    s.PlayerNo = 4;
    s.Result[1] = 1;  // finished in an earlier round: 3 points sure, whoever finishes next
    s.Result[3] = 1;  // finishing this round, alone so far: 2
    s.ThisRound[3] = true;
    engine::PerPlayer<experiment::MicroPoints> e{};
    yardstick.equity(s, e);
    EXPECT_EQ(e[1], 3'000'000);
    EXPECT_EQ(e[3], 2'000'000);
    // Another finishing in the same round: the two share second and third place.
    s.Result[2] = 1;
    s.ThisRound[2] = true;
    yardstick.equity(s, e);
    EXPECT_EQ(e[1], 3'000'000);
    EXPECT_EQ(e[2], 1'500'000);
    EXPECT_EQ(e[3], 1'500'000);
    // A game that has ended: its Results.
    s.MoveNo = 0;
    s.Result = {};
    s.Result[4] = 2.5;
    yardstick.equity(s, e);
    EXPECT_EQ(e[4], 2'500'000);
    EXPECT_EQ(e[1], 0);
}

TEST(LuckSkill, SharesOfTheVarianceAddUpToOneWithIntervalsOverBlocks) {
    const experiment::RunConfig c = run(2, {"random", "248,681,553,546,418,571"}, 40, 3);
    const Played p = playAndTakeApart(c, 2);
    experiment::LuckSkillSums sums(c);
    sums.addBlocks(0, p.luck);
    EXPECT_EQ(sums.blocks(), 40);
    for (std::int32_t i = 0; i < 2; ++i) {
        const experiment::StrategyLuckSkill r = experiment::luckSkillOf(sums, i);
        EXPECT_EQ(r.games, 80);
        EXPECT_NEAR(r.luckShare.estimate + r.skillShare.estimate + r.remainderShare.estimate, 1.0,
                    1e-9);
        EXPECT_NEAR(r.luck.estimate + r.skill.estimate + r.remainder.estimate, r.result.estimate,
                    1e-9);
        for (const experiment::Interval& x : {r.luckShare, r.skillShare, r.result})
            EXPECT_TRUE(x.low < x.estimate && x.estimate < x.high);
    }
    // The random player's moves cost it, the tuned player gains by them.
    EXPECT_LT(experiment::luckSkillOf(sums, 0).skillOwn.estimate,
              experiment::luckSkillOf(sums, 1).skillOwn.estimate);
    // A block with a game cut is left out whole.
    std::vector<experiment::GameLuck> cut = p.luck;
    cut[3].whole = false;
    experiment::LuckSkillSums fewer(c);
    fewer.addBlocks(0, cut);
    EXPECT_EQ(fewer.blocks(), 39);
}

}  // namespace
