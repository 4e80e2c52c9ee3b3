// A game recorded step by step is the game the run played, and told again through the
// engine's choice seam from nothing but the record (its throws, the moves it chose) it
// offers the same moves, passes through the same positions and ends with the same points.

#include "experiment/runs/game_recording.h"

#include <gtest/gtest.h>

#include "engine/game.h"
#include "experiment/core/position.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace {

using experiment::RecordedGame;
using experiment::RunConfig;

// The record's throws, one after the other; the choice seam draws nothing else.
class RecordedDice final : public engine::RandomSource {
public:
    // Thrown numbers as the record holds them, 1 to 6. `next` is the index of the first one not
    // yet handed out.
    std::vector<std::int32_t> throws;
    std::size_t next = 0;
    // The engine counts from 0 and the record from 1, so a recorded 6 comes back as 5. Running out
    // throws instead of only failing an expectation, because there is no number left to return and
    // the game could not go on.
    std::uint32_t below(std::uint32_t n) override {
        EXPECT_EQ(n, 6u) << "a draw other than the die";
        if (next >= throws.size()) throw std::runtime_error("more throws than recorded");
        return static_cast<std::uint32_t>(throws[next++] - 1);
    }
    // Does nothing, so that a reseed leaves the place in the record where it was.
    void reseedFromClock() override {}
};

// Plays the record again on a board of its own and checks every step against it; the
// points at the end.
engine::PerPlayer<double> replay(const RunConfig& c, const RecordedGame& g) {
    RecordedDice dice;
    // One step can hold several throws. They are joined in step order before play starts, since
    // the engine draws them itself inside BeginChoice.
    for (const auto& step : g.steps)
        dice.throws.insert(dice.throws.end(), step.throws.begin(), step.throws.end());
    engine::GameState s;
    engine::NullView view;
    view.placement = c.placement;
    experiment::StillClock clock;
    engine::Game game(s, view, dice, clock);
    game.BuildBoard(c.players, engine::kMaxFigures);
    game.NewSeries();
    // Holds the state by reference, so each call writes out the board as it stands at that moment.
    const auto text = [&] { return experiment::positionText(experiment::positionOf(s, {})); };
    EXPECT_EQ(text(), g.start);
    for (std::size_t i = 0; i < g.steps.size(); ++i) {
        const experiment::RecordedStep& step = g.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(s.PlayerNo, step.player);
        EXPECT_EQ(s.MoveNo, step.round);
        // A copy from before the throw: BeginChoice may already move a figure, and the hit checks
        // below need the board as it was.
        const engine::GameState before = s;
        const engine::Game::Choice choice = game.BeginChoice();
        // A lone move from 0 to 1 is carried out by BeginChoice itself, which then offers nothing.
        // EndChoice must not be called for it.
        const bool bringsOut = step.moves.size() == 1 && step.moves[0].from == 0;
        if (bringsOut) {
            EXPECT_EQ(choice.count, 0);
            EXPECT_EQ(step.chosen, 0);
            EXPECT_EQ(step.moves[0].to, 1);
        } else {
            EXPECT_EQ(choice.count, std::ssize(step.moves));
            // Bounded by both counts, so that a mismatch reported just above does not read past
            // the shorter list.
            for (std::int32_t m = 0; m < choice.count && m < std::ssize(step.moves); ++m)
                EXPECT_EQ(choice.moves[m].figure, step.moves[m].figure);
            // With moves on offer, a negative `chosen` means that none was made. The turn then has
            // to be passed on by hand, except after a 6, when the same player stays on.
            if (choice.count > 0 && step.chosen >= 0) {
                game.EndChoice(choice, step.chosen);
            } else if (choice.count > 0 && step.throws.back() != 6) {
                s.PlayerNo = game.NextPlayer();  // nothing was worth moving
            }
        }
        EXPECT_EQ(text(), step.position);
        if (step.hitPlayer != 0) {
            // Field 0 is off the track: the figure hit stood on it before the step, is off it
            // afterwards, and its owner has one more waiting at the start.
            EXPECT_NE(before.Figures[step.hitPlayer][step.hitFigure].FldNo, 0);
            EXPECT_EQ(s.Figures[step.hitPlayer][step.hitFigure].FldNo, 0);
            EXPECT_EQ(s.StartCount[step.hitPlayer], before.StartCount[step.hitPlayer] + 1);
        }
        // After one difference the later steps would only repeat it. HasFailure looks at the whole
        // test, so a failure in an earlier game also ends this replay after one step.
        if (::testing::Test::HasFailure()) break;
    }
    // Together with the exception in `below`, this proves that the replay used exactly the
    // recorded throws, neither more nor fewer.
    EXPECT_EQ(dice.next, dice.throws.size());
    EXPECT_EQ(s.PlayerNo, 0) << "the game goes on after the record's last step";
    return s.Result;
}

// With rotation a block is one game per seat order, so 2 blocks of 3 players give 6 games.
RunConfig threeWithSearch() {
    RunConfig c;
    c.players = 3;
    c.rotate = true;
    c.blocks = 2;
    c.seed = 11;
    c.strategies = {
        *experiment::parseStrategy("search:playouts=4:rounds=2:100,0,0,300,0,0").strategy,
        {"tuned", engine::TMoveValues{false, 248, 681, 553, 546, 418, 571}, nullptr},
        {"random", {}, nullptr}};
    return c;
}

// Without rotation a block is a single game, so this is 3 games. Seats alternate between given
// weights and default ones.
RunConfig fiveWinOnly() {
    RunConfig c;
    c.players = 5;
    c.placement = false;
    c.blocks = 3;
    c.seed = 5;
    for (int i = 0; i < 5; ++i)
        c.strategies.push_back({"S",
                                i % 2 ? engine::TMoveValues{}
                                      : engine::TMoveValues{false, 500, 1000, 200, 800, 60, 600},
                                nullptr});
    return c;
}

TEST(GameRecording, IsTheGameTheRunPlayedAndReplaysToItsPoints) {
    for (const RunConfig& c : {threeWithSearch(), fiveWinOnly()}) {
        experiment::PlayOptions options;
        // Without this the run returns only its sums, and there would be no single games to
        // compare the records with.
        options.keepGames = true;
        const experiment::RangeResult run = experiment::playBlocks(c, 0, c.blocks, options);
        for (std::int64_t game = 0; game < c.games(); ++game) {
            SCOPED_TRACE("players " + std::to_string(c.players) + ", game " + std::to_string(game));
            const RecordedGame g = experiment::recordGame(c, game);
            const experiment::GameRecord& played = run.games[static_cast<std::size_t>(game)];
            EXPECT_EQ(g.seed, played.seed);
            EXPECT_EQ(g.outcome.rounds, played.rounds);
            ASSERT_FALSE(g.steps.empty());
            EXPECT_EQ(g.steps.back().round, played.rounds);
            const engine::PerPlayer<double> points = replay(c, g);
            for (std::int32_t s = 1; s <= c.players; ++s) {
                // Recorded points are indexed by seat from 1, the run's half points from 0. Half
                // points keep a shared place whole: 1.5 points are 3.
                EXPECT_EQ(experiment::toHalfPoints(g.outcome.points[s]), played.halfPoints[s - 1]);
                EXPECT_EQ(points[s], g.outcome.points[s]) << "seat " << s;
            }
            // Makes sure that the hit checks in `replay` were reached at all.
            std::int64_t hits = 0;
            for (const auto& step : g.steps) hits += step.hitPlayer != 0;
            EXPECT_GT(hits, 0) << "a game without a hit tells little";
        }
    }
}

TEST(GameRecording, ACutGameEndsAtItsLastStepAndNoBlockOfCutGamesCounts) {
    RunConfig c = fiveWinOnly();
    c.maxRounds = 20;
    const RecordedGame g = experiment::recordGame(c, 1);
    EXPECT_TRUE(g.outcome.cut);
    ASSERT_FALSE(g.steps.empty());
    EXPECT_EQ(g.steps.back().round, 20);
    // Every one of the three blocks has its game cut at 20 rounds, so there is no first counted
    // game. With the default limit, game 0 is counted again.
    EXPECT_EQ(experiment::firstCountedGame(c, c.blocks), std::nullopt);
    c.maxRounds = experiment::kDefaultMaxRounds;
    EXPECT_EQ(experiment::firstCountedGame(c, c.blocks), 0);
}

}  // namespace
