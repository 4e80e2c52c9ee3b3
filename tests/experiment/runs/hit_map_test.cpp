// The hit map of a run: every hit of a counted game counted once for the strategy that
// hit, where its figure landed, and once for the strategy hit, where its figure stood (as
// the game's record, read back through the position text, tells it); nothing else of the
// run changes, on any number of threads, boards and splits, and a resumed run ends with
// the same counts.

#include <gtest/gtest.h>

#include <atomic>

#include "experiment/core/position.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"
#include "experiment/runs/game_recording.h"
#include "experiment/runs/run_checkpoint.h"
#include "experiment/runs/run_runner.h"
#include "testing/checkpoint_edits.h"

namespace {

using experiment::HitMap;
using experiment::RunConfig;

RunConfig fourRotated() {
    RunConfig c;
    c.players = 4;
    c.rotate = true;
    c.blocks = 10;
    c.seed = 3;
    for (const char* text : {"248,681,553,546,418,571", "random", "100,50,0,300,0,200", "random"})
        c.strategies.push_back(*experiment::parseStrategy(text).strategy);
    c.hitMap = true;
    return c;
}

// A chooser of its own (the search) beside the engine's kinds, and a round limit that
// cuts some games, whose blocks the map leaves out.
RunConfig threeWithSearchAndCuts() {
    RunConfig c;
    c.players = 3;
    c.rotate = true;
    c.blocks = 12;
    c.seed = 9;
    c.maxRounds = 120;
    c.strategies = {
        *experiment::parseStrategy("search:playouts=4:rounds=2:100,0,0,300,0,0").strategy,
        *experiment::parseStrategy("500,1000,200,800,60,600").strategy,
        *experiment::parseStrategy("random").strategy};
    c.hitMap = true;
    return c;
}

// The map as the records of the counted blocks' games give it.
HitMap fromRecords(const RunConfig& c, std::int64_t& countedBlocks) {
    HitMap map(c.players);
    const std::int32_t size = c.blockSize();
    countedBlocks = 0;
    for (std::int64_t b = 0; b < c.blocks; ++b) {
        std::vector<experiment::RecordedGame> games;
        bool counted = true;
        for (std::int32_t k = 0; k < size; ++k) {
            games.push_back(experiment::recordGame(c, b * size + k));
            counted = counted && !games.back().outcome.cut;
        }
        if (!counted) continue;
        ++countedBlocks;
        for (const experiment::RecordedGame& g : games) {
            std::string before = g.start;
            for (const experiment::RecordedStep& step : g.steps) {
                if (step.hitPlayer != 0) {
                    const experiment::Position p = *experiment::parsePosition(before).position;
                    const std::int32_t victim = experiment::progressOf(
                        p, step.hitPlayer, p.places[step.hitPlayer][step.hitFigure - 1]);
                    const experiment::Hit hit{step.player, step.moves[step.chosen].to,
                                              step.hitPlayer, victim};
                    map.addGame({&hit, 1}, g.gameInBlock);
                }
                before = step.position;
            }
        }
    }
    return map;
}

std::int64_t total(const std::vector<std::int64_t>& v) {
    std::int64_t t = 0;
    for (std::int64_t x : v) t += x;
    return t;
}

TEST(HitMap, CountsEveryHitOfTheCountedGamesOnceForEachSide) {
    for (const RunConfig& c : {fourRotated(), threeWithSearchAndCuts()}) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        const experiment::RunSums sums = experiment::playBlocks(c, 0, c.blocks, {}).sums;
        ASSERT_TRUE(sums.hitMap.kept());
        EXPECT_EQ(sums.hitMap.trackLength, 15 * c.players);
        std::int64_t counted = 0;
        const HitMap expected = fromRecords(c, counted);
        EXPECT_EQ(sums.blocks, counted);
        EXPECT_EQ(sums.hitMap, expected);
        EXPECT_GT(total(sums.hitMap.hits), 10 * sums.games);
        EXPECT_EQ(total(sums.hitMap.hits), total(sums.hitMap.wasHit));
        if (c.maxRounds < experiment::kDefaultMaxRounds) {
            EXPECT_GT(sums.cutBlocks, 0);
        }
    }
}

TEST(HitMap, ChangesNothingElseOnAnyThreadsAndSplits) {
    for (RunConfig c : {fourRotated(), threeWithSearchAndCuts()}) {
        experiment::PlayOptions options;
        options.keepGames = true;
        const auto with = experiment::playBlocks(c, 0, c.blocks, options);
        for (const std::int32_t threads : {2, 5}) {
            options.threads = threads;
            EXPECT_EQ(experiment::playBlocks(c, 0, c.blocks, options).sums, with.sums);
        }
        experiment::RunSums merged;
        for (auto [first, last] : {std::pair{0, 3}, {3, 3}, {3, 12}})
            merged.merge(
                experiment::playBlocks(c, first, std::min<std::int64_t>(last, c.blocks), options)
                    .sums);
        EXPECT_EQ(merged, with.sums);

        c.hitMap = false;
        options.threads = 1;
        const auto without = experiment::playBlocks(c, 0, c.blocks, options);
        EXPECT_FALSE(without.sums.hitMap.kept());
        experiment::RunSums rest = with.sums;
        rest.hitMap = {};
        EXPECT_EQ(rest, without.sums);
        ASSERT_EQ(with.games.size(), without.games.size());
        for (std::size_t g = 0; g < with.games.size(); ++g) {
            EXPECT_EQ(with.games[g].rounds, without.games[g].rounds);
            EXPECT_EQ(with.games[g].halfPoints, without.games[g].halfPoints);
        }
    }
}

TEST(HitMap, ManyBoardsAtOnceCountAsOne) {
    // The weights over the line protocol, asked for many boards at once, play the
    // engine's games (see ExtGames), so they hit where the engine's weights do.
    const RunConfig engine = fourRotated();
    RunConfig program = engine;
    const auto ext = experiment::parseStrategy("ext:batch=5:set.weights=248,681,553,546,418,571:" +
                                               std::string(TESSARIX_WEIGHTS_PLAYER));
    ASSERT_TRUE(ext.strategy) << ext.error;
    program.strategies[0] = *ext.strategy;
    experiment::PlayOptions options;
    options.threads = 2;
    EXPECT_EQ(experiment::playBlocks(program, 0, program.blocks, options).sums.hitMap,
              experiment::playBlocks(engine, 0, engine.blocks, options).sums.hitMap);
}

TEST(HitMap, AResumedRunEndsWithTheCountsOfTheUninterruptedOne) {
    RunConfig c = fourRotated();
    c.blocks = 60;
    experiment::LocalBlockPlayer player;
    experiment::RunHooks plain;
    plain.segmentGames = 40;  // segments of 10 blocks
    const experiment::RunOutcome whole = experiment::playRun(c, player, {}, plain);
    std::atomic<bool> stop{false};
    experiment::RunHooks hooks = plain;
    hooks.play.cancel = &stop;
    std::string checkpoint;
    hooks.onSegment = [&](const experiment::RunState& state) {
        checkpoint = experiment::runCheckpointText(c, state);
        stop = state.nextBlock >= 20;
    };
    ASSERT_TRUE(experiment::playRun(c, player, {}, hooks).cancelled);
    const auto parsed = experiment::parseRunCheckpoint(checkpoint, c);
    ASSERT_TRUE(parsed.state) << parsed.error;
    EXPECT_TRUE(parsed.state->sums.hitMap.kept());
    const experiment::RunOutcome resumed = experiment::playRun(c, player, *parsed.state, plain);
    EXPECT_EQ(resumed.sums, whole.sums);
    EXPECT_EQ(resumed.sums.hitMap, whole.sums.hitMap);

    // A checkpoint with the map goes on only with it, and one without only without.
    RunConfig other = c;
    other.hitMap = false;
    EXPECT_EQ(experiment::parseRunCheckpoint(checkpoint, other).error,
              "it was written by the run with --hit-map");
    const std::string plainCheckpoint = experiment::runCheckpointText(other, [&] {
        experiment::RunState s = *parsed.state;
        s.sums.hitMap = {};
        return s;
    }());
    EXPECT_TRUE(experiment::parseRunCheckpoint(plainCheckpoint, other).state);
    EXPECT_EQ(experiment::parseRunCheckpoint(plainCheckpoint, c).error,
              "it was written by the run without --hit-map");

    // A hit taken that nobody made (the last count is the last strategy's last field).
    const std::size_t line = checkpoint.find("sums=");
    const std::size_t end = checkpoint.find('\n', line);
    const std::size_t last = checkpoint.rfind(' ', end) + 1;
    std::string edited = checkpoint;
    edited.replace(last, end - last,
                   std::to_string(std::stoll(checkpoint.substr(last, end - last)) + 1));
    EXPECT_EQ(experiment::parseRunCheckpoint(testing_support::resealed(edited), c).error,
              "it is damaged (its sums do not add up)");
}

}  // namespace
