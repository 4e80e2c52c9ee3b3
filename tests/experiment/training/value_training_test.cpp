// Training the learned player's model: a function of its configuration alone, resumed
// exactly from a checkpoint, and stopped with the last whole model kept.

#include "experiment/training/value_training.h"

#include <gtest/gtest.h>

#include "experiment/players/net_strategy.h"
#include "experiment/players/strategy_text.h"
#include "testing/checkpoint_edits.h"
#include "tiny_training.h"
namespace {

using experiment::TrainConfig;
using experiment::TrainState;

using testing_support::parameters;

TrainConfig tiny() { return testing_support::tinyTraining(); }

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
        checkpoint = experiment::trainCheckpointText(c, s);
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

TEST(ValueTraining, StoppedWhileACurvePointWasMeasuredItIsMeasuredOnResuming) {
    // The checkpoint of a stop during the curve point after 8 games holds the batch before
    // it and not the point; the resumed run measures it and ends as the uninterrupted one.
    const TrainConfig c = tiny();
    const auto whole = run(c, 1, experiment::initialTrainState(c));
    std::string checkpoint;
    experiment::TrainHooks hooks;
    std::atomic<bool> stop{false};
    hooks.cancel = &stop;
    hooks.onBatch = [&](const TrainState& s) {
        if (s.gamesDone != 8) return;
        TrainState cut = s;
        cut.curve.pop_back();
        checkpoint = experiment::trainCheckpointText(c, cut);
        stop = true;
    };
    experiment::train(c, experiment::initialTrainState(c), hooks);
    const auto parsed = experiment::parseTrainCheckpoint(checkpoint, c);
    ASSERT_TRUE(parsed.state) << parsed.error;
    const auto resumed = run(c, 1, *parsed.state);
    ASSERT_EQ(resumed.state.curve.size(), whole.state.curve.size());
    for (std::size_t i = 0; i < whole.state.curve.size(); ++i) {
        EXPECT_EQ(resumed.state.curve[i].games, whole.state.curve[i].games);
        EXPECT_EQ(resumed.state.curve[i].points.estimate, whole.state.curve[i].points.estimate);
    }
    EXPECT_EQ(parameters(resumed.state), parameters(whole.state));
}

TEST(ValueTraining, RefusesACheckpointOfAnotherRunOrDamaged) {
    const TrainConfig c = tiny();
    TrainState after = run(c, 1, experiment::initialTrainState(c)).state;
    const std::string good = experiment::trainCheckpointText(c, after);
    ASSERT_TRUE(experiment::parseTrainCheckpoint(good, c).state);
    TrainConfig other = c;
    other.hidden = 5;
    const auto edited = [&](const std::string& from, const std::string& to) {
        return testing_support::edited(good, from, to);
    };
    // Edited and the checksum made anew: what only the run's rules catch.
    const auto resealed = [&](const std::string& from, const std::string& to) {
        return testing_support::resealed(edited(from, to));
    };
    std::string flipped = good;
    flipped[good.rfind("checksum") - 3] ^= 1;
    const std::string firstPoint = good.substr(good.find("\n0 ") + 1, 3);
    struct Case {
        std::string bytes;
        TrainConfig asked;
        std::string why;
    };
    const Case cases[] = {
        {"", c, "no training checkpoint"},
        {edited("train checkpoint 2", "train checkpoint 1"), c,
         "a training checkpoint of format version 1; this program reads version 2"},
        {good.substr(0, good.size() - 4), c, "no checksum line"},
        {flipped, c, "damaged or was edited (its checksum"},
        {good, other, "another run: hidden 4 there, 5 here"},
        {resealed("games-done=12", "games-done=13"), c, "not whole batches"},
        {resealed("games-done=12", "games-done=10"), c, "not whole batches"},
        {resealed("\n8 ", "\n9 "), c, "curve point 2"},
        {resealed("curve=3", "curve=2"), c, "not the parameters"},
        {resealed("floats=", "floats=1"), c, "not the parameters"},
    };
    for (const Case& k : cases) {
        const auto parsed = experiment::parseTrainCheckpoint(k.bytes, k.asked);
        EXPECT_FALSE(parsed.state) << k.why;
        EXPECT_NE(parsed.error.find(k.why), std::string::npos) << parsed.error;
    }
    // A curve without intervals (one block each, or every curve game cut) reads back.
    for (experiment::CurvePoint& p : after.curve) p.points = {NAN, NAN, NAN};
    after.curve[0].points.estimate = 1.5;  // one block: no interval
    EXPECT_TRUE(
        experiment::parseTrainCheckpoint(experiment::trainCheckpointText(c, after), c).state);
}

// Opponents of any kind: a learned model and a search play their seats, the run is still
// a function of its configuration on any thread count, and the checkpoint knows the
// model's content, not only its name.
TEST(ValueTraining, TrainsAgainstOpponentsOfAnyKindAndKeysTheirContent) {
    const TrainConfig c = tiny();
    const TrainState trained = run(c, 1, experiment::initialTrainState(c)).state;
    const auto net = [&](const TrainState& s) {
        return experiment::Strategy{"net",
                                    {},
                                    std::make_shared<experiment::NetKind>(
                                        "m.net", std::make_shared<const experiment::ValueModel>(
                                                     experiment::modelOf(c, s)))};
    };
    TrainConfig kinds = c;
    kinds.opponents = {net(trained),
                       *experiment::parseStrategy("search:playouts=2:rounds=2:random").strategy};
    kinds.curveField = net(trained);
    const auto one = run(kinds, 1, experiment::initialTrainState(kinds));
    const auto three = run(kinds, 3, experiment::initialTrainState(kinds));
    EXPECT_FALSE(one.cancelled);
    EXPECT_EQ(parameters(one.state), parameters(three.state));
    EXPECT_NE(parameters(one.state), parameters(trained));
    EXPECT_EQ(one.state.curve.back().points.estimate, three.state.curve.back().points.estimate);

    // The same file name with another model in it is another opponent.
    TrainConfig changed = kinds;
    changed.opponents[0] = net(experiment::initialTrainState(c));
    const auto refused = experiment::parseTrainCheckpoint(
        experiment::trainCheckpointText(kinds, one.state), changed);
    EXPECT_FALSE(refused.state);
    EXPECT_NE(refused.error.find("the model of net:m.net changed"), std::string::npos)
        << refused.error;
}

}  // namespace
