// The learned player: it plays the move whose position its model values most, and a
// model file it cannot use is refused when the spec is read.

#include "experiment/players/net_strategy.h"

#include <gtest/gtest.h>

#include "engine/position.h"
#include "experiment/players/strategy_text.h"
#include "testing/seeded_series.h"

namespace {

// A network whose value grows with one feature alone.
experiment::ValueNetwork valuing(int feature, float sign) {
    experiment::ValueNetwork net = experiment::ValueNetwork::zero(1);
    net.inputWeights(0, feature) = sign;
    net.hiddenBias(0) = 1.0f;
    net.outputWeights(0) = 1.0f;
    return net;
}

TEST(NetStrategy, PlaysTheMoveItsModelValuesMost) {
    engine::GameState s = testing_support::freshBoard(4);
    // Player 1: figure 1 on the ring at progress 20, figure 2 on home field 1, two figures
    // finished (they hold home fields 3 and 4). With a 1, figure 2 reaches home field 2,
    // the innermost free one, and finishes.
    s.Figures[1][1] = {2, 5, 1, 1};   // section 2, field 5: progress 20
    s.Figures[1][2] = {0, 16, 1, 2};  // home field 1
    s.Figures[1][3] = {0, engine::kFinishedFldNo, 1, 3};
    s.Figures[1][4] = {0, engine::kFinishedFldNo, 1, 4};
    ASSERT_EQ(engine::placeFigures(s), "");
    s.PlayerNo = 1;
    engine::Game::Choice choice;
    choice.die = 1;
    choice.count = 2;
    choice.moves[0] = {1, {20, false}};  // track index 20: progress 21
    choice.moves[1] = {2, {1, true}};    // home field 2: finishes
    float values[2];
    // Valuing finished figures, it finishes; valuing them negatively, it moves on the track.
    EXPECT_EQ(experiment::bestByValue(valuing(13, 1.0f), s, choice, values), 1);
    EXPECT_GT(values[1], values[0]);
    EXPECT_EQ(experiment::bestByValue(valuing(13, -1.0f), s, choice), 0);
    // Equal values: the lowest figure.
    EXPECT_EQ(experiment::bestByValue(valuing(28, 1.0f), s, choice), 0);
}

TEST(NetStrategy, RefusesAModelFileItCannotUse) {
    const auto missing = experiment::parseStrategy("net:/nonexistent/model.net");
    EXPECT_FALSE(missing.strategy);
    EXPECT_NE(missing.error.find("/nonexistent/model.net: no such file"), std::string::npos)
        << missing.error;
    const auto none = experiment::parseStrategy("net:");
    EXPECT_FALSE(none.strategy);
    EXPECT_NE(none.error.find("names no model file"), std::string::npos) << none.error;
}

}  // namespace
