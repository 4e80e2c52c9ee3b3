// The turn step split at the choice of a move: offered the moves of a throw and given back
// the one the engine's scored choice picks for the weights, a game plays exactly as the
// turn step plays it.

#include <gtest/gtest.h>

#include "testing/seeded_series.h"
#include "testing/state_difference.h"

namespace {

using namespace testing_support;
using engine::Game;
using engine::TMoveValues;

// The move the weights pick among those offered, by the engine's own choice of a scored
// move.
std::int32_t byTheWeights(Game& game, const engine::GameState& s, const Game::Choice& choice) {
    const std::int32_t best = game.ScoredChoice(choice);
    // The entry field is cleared first: then that is the only move offered.
    const Game::Field t = choice.moves[best].target;
    const std::uint32_t tag = t.home ? s.HomeTags[s.PlayerNo][t.index] : s.TrackTags[t.index];
    if (game.EvaluateMove(choice.moves[best].figure, tag, t.index) == Game::kEntryFieldScore) {
        EXPECT_EQ(choice.count, 1);
    }
    return best;
}

TEST(MoveChoice, WeightsChoosingThroughTheSeamPlayAsTheTurnStep) {
    const std::vector<std::vector<TMoveValues>> fields = {
        {TMoveValues{false, 100, 50, 300, 200, 60, 600}},
        {TMoveValues{false, 248, 681, 553, 546, 418, 571}, TMoveValues{false, 0, 0, 0, 0, 0, 0}},
        {TMoveValues{false, 1000, 0, 0, 1000, 0, 0}, TMoveValues{false, 0, 1000, 0, 0, 0, 1000}},
    };
    for (const int players : {2, 4, 7}) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            for (std::uint64_t seed = 1; seed <= 3; ++seed) {
                SeriesPlan plan;
                plan.players = players;
                plan.seed = seed;
                plan.games = 2;
                plan.values = fields[f];
                SeededSeries<> engineStep(plan), seam(plan);
                std::int64_t steps = 0, choices = 0;
                while (!engineStep.over()) {
                    engineStep.game.TurnStep();
                    const Game::Choice choice = seam.game.BeginChoice();
                    if (choice.count > 0) {
                        ++choices;
                        seam.game.EndChoice(choice, byTheWeights(seam.game, seam.s, choice));
                    }
                    ++steps;
                    ASSERT_EQ(stateDifference(engineStep.s, seam.s), "")
                        << players << " players, field " << f << ", seed " << seed << ", step "
                        << steps;
                }
                EXPECT_TRUE(seam.over());
                EXPECT_GT(choices, steps / 4);
            }
        }
    }
}

// The steps that leave nothing to choose are played out by BeginChoice itself.
TEST(MoveChoice, StepsWithoutAChoiceAreOverAtOnce) {
    SeriesPlan plan;
    plan.players = 2;
    plan.values = {TMoveValues{false, 100, 0, 0, 0, 0, 0}};
    SeededSeries<> series(plan);
    // Nothing in play: the tries for a six decide everything.
    ASSERT_EQ(series.s.StartCount[1], 4);
    const Game::Choice first = series.game.BeginChoice();
    EXPECT_EQ(first.count, 0);
    // A six brought a figure out and the player throws again; otherwise the turn passed.
    EXPECT_EQ(series.s.PlayerNo, series.s.StartCount[1] == 3 ? 1 : 2);
    // After the series no one is to move.
    series.play();
    EXPECT_EQ(series.game.BeginChoice().count, 0);
}

}  // namespace
