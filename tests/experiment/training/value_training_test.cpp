// Training the learned player's model: a function of its configuration alone, resumed
// exactly from a checkpoint, and stopped with the last whole model kept.

#include "experiment/training/value_training.h"

#include <gtest/gtest.h>

namespace {

using experiment::TrainConfig;
using experiment::TrainState;

TrainConfig tiny() {
    TrainConfig c;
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

std::vector<float> parameters(const TrainState& s) {
    std::vector<float> p(s.network.parameterCount());
    s.network.copyParameters(p.data());
    return p;
}

experiment::TrainResult run(const TrainConfig& c, int threads, TrainState from) {
    experiment::TrainHooks hooks;
    hooks.threads = threads;
    return experiment::train(c, std::move(from), hooks);
}

TEST(ValueTraining, IsAFunctionOfTheSeedOnAnyThreadCount) {
    const TrainConfig c = tiny();
    const auto a = run(c, 1, experiment::initialTrainState(c));
    const auto b = run(c, 1, experiment::initialTrainState(c));
    const auto two = run(c, 2, experiment::initialTrainState(c));
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.state.gamesDone, 12);
    EXPECT_NE(parameters(a.state), parameters(experiment::initialTrainState(c)));
    EXPECT_EQ(parameters(a.state), parameters(b.state));
    EXPECT_EQ(parameters(a.state), parameters(two.state));
    // Curve points before training, after 8 games and at the end.
    ASSERT_EQ(a.state.curve.size(), 3u);
    EXPECT_EQ(a.state.curve[1].games, 8);
    EXPECT_EQ(a.state.curve[2].points.estimate, two.state.curve[2].points.estimate);

    TrainConfig other = c;
    other.seed = 100;
    EXPECT_NE(parameters(run(other, 1, experiment::initialTrainState(other)).state),
              parameters(a.state));
}

TEST(ValueTraining, ResumedFromACheckpointEndsAsTheUninterruptedRun) {
    const TrainConfig c = tiny();
    TrainConfig first = c;
    // Stopped after the first batch: the state then is the checkpoint.
    std::string checkpoint;
    experiment::TrainHooks hooks;
    std::atomic<bool> stop{false};
    hooks.cancel = &stop;
    hooks.onBatch = [&](const TrainState& s) {
        checkpoint = experiment::trainCheckpointBytes(c, s);
        stop = true;
    };
    const auto stopped = experiment::train(c, experiment::initialTrainState(c), hooks);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.state.gamesDone, 4);  // the last whole batch

    const auto parsed = experiment::parseTrainCheckpoint(checkpoint, c);
    ASSERT_TRUE(parsed.state) << parsed.error;
    EXPECT_EQ(parsed.state->gamesDone, 4);
    EXPECT_EQ(parameters(*parsed.state), parameters(stopped.state));
    const auto resumed = run(c, 1, *parsed.state);
    const auto whole = run(c, 1, experiment::initialTrainState(c));
    EXPECT_EQ(parameters(resumed.state), parameters(whole.state));
    ASSERT_EQ(resumed.state.curve.size(), whole.state.curve.size());
    for (std::size_t i = 0; i < whole.state.curve.size(); ++i)
        EXPECT_EQ(resumed.state.curve[i].points.estimate, whole.state.curve[i].points.estimate);
}

TEST(ValueTraining, RefusesACheckpointOfAnotherRunOrDamaged) {
    const TrainConfig c = tiny();
    const std::string good = experiment::trainCheckpointBytes(c, experiment::initialTrainState(c));
    TrainConfig other = c;
    other.hidden = 5;
    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 1;
    const std::pair<std::string, const char*> cases[] = {
        {"", "no training checkpoint"},
        {good.substr(0, good.size() - 4), "truncated or damaged"},
        {flipped, "damaged (checksum)"},
        {good.substr(0, 60), "truncated"},
    };
    for (const auto& [bytes, why] : cases) {
        const auto parsed = experiment::parseTrainCheckpoint(bytes, c);
        EXPECT_FALSE(parsed.state) << why;
        EXPECT_NE(parsed.error.find(why), std::string::npos) << parsed.error;
    }
    const auto foreign = experiment::parseTrainCheckpoint(good, other);
    EXPECT_NE(foreign.error.find("another run: hidden=4 there, hidden=5 here"), std::string::npos)
        << foreign.error;
    EXPECT_TRUE(experiment::parseTrainCheckpoint(good, c).state);
}

}  // namespace
