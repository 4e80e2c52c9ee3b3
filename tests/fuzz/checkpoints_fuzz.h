#pragma once
// The configurations the checkpoint fuzz targets read against: small, with every kind of
// setting a checkpoint names.

#include "experiment/core/run_config.h"
#include "experiment/runs/match_runner.h"
#include "experiment/training/value_training.h"
#include "experiment/tune/tune_config.h"

namespace fuzzing {

inline experiment::RunConfig runConfig() {
    experiment::RunConfig c;
    c.players = 3;
    c.rotate = true;
    c.blocks = 300;
    c.seed = 41;
    c.strategies = {{"a", {false, 500, 1000, 200, 800, 60, 600}}, {"b", {}}, {"c", {}}};
    return c;
}

inline experiment::MatchConfig matchConfig() {
    experiment::MatchConfig m;
    m.field = runConfig();
    m.field.blocks = 4000;
    m.candidate.values = {false, 500, 1000, 200, 800, 60, 600};
    m.baseline.values = {false, 100, 50, 0, 300, 0, 200};
    return m;
}

inline experiment::TuneConfig tuneConfig() {
    experiment::TuneConfig c;
    c.field = runConfig();
    c.method = "spsa";
    c.evalBlocks = 25;
    c.budget = 10'000;
    c.seed = 8;
    return c;
}

// Two curve points a run, batches of 3 games with a short one at the end.
inline experiment::TrainConfig trainConfig() {
    experiment::TrainConfig c;
    c.players = 3;
    c.hidden = 2;
    c.games = 10;
    c.batchGames = 3;
    c.seed = 5;
    c.opponents = {{"random", {}}};
    c.curveField = c.opponents[0];
    c.curveEvery = 6;
    c.curveBlocks = 1;
    return c;
}

}  // namespace fuzzing
