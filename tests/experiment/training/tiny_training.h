#pragma once
// A training of a few games on a small network, and a network's parameters to compare.

#include <vector>

#include "experiment/training/value_training.h"

namespace testing_support {

// 12 games in batches of 4 at 4 players; curve points of 2 blocks at 0, 8 and 12 games.
inline experiment::TrainConfig tinyTraining() {
    experiment::TrainConfig c;
    c.players = 4;
    c.hidden = 4;
    c.games = 12;
    c.batchGames = 4;
    c.seed = 99;
    c.opponents = {{"tuned", {false, 248, 681, 553, 546, 418, 571}}};
    c.curveField = c.opponents[0];
    c.curveEvery = 8;
    c.curveBlocks = 2;
    return c;
}

inline std::vector<float> parameters(const experiment::TrainState& s) {
    std::vector<float> p(s.network.parameterCount());
    s.network.copyParameters(p.data());
    return p;
}

}  // namespace testing_support
