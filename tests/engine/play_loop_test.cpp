#include "engine/play_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/fake_pump.h"

namespace {

using testing_support::FakePump;

// A loop on a fake pump, counting turn steps and remembering the count at each pass.
struct PlayLoopPacing : ::testing::Test {
    FakePump pump;
    int steps = 0;
    std::vector<int> stepsAtPass;
    engine::PlayLoop loop{pump, [this] { ++steps; }};

    PlayLoopPacing() {
        pump.autoPlay = [this] { loop.AutoPlay(); };
        pump.tick = [this] { loop.timerTick(); };
    }

    // The window's part of a click on "Start", "Weiter" or a change of the interval.
    void start(int interval) {
        loop.IntervallEditChange(interval);
        loop.start(interval);
    }
    // Stop on pass `n`, recording the step count of every pass.
    void stopOnPass(int n) {
        pump.onPass = [this, n] {
            stepsAtPass.push_back(steps);
            if (pump.passes == n) loop.StopBtnClick();
        };
    }
};

}  // namespace

TEST_F(PlayLoopPacing, StoppedUntilStartedAndNothingPlaysBefore) {
    EXPECT_TRUE(loop.Stopped);
    loop.IntervallEditChange(-5);  // stored while stopped: flags only
    EXPECT_TRUE(loop.FastMode);
    EXPECT_EQ(loop.StepsPerYield, 5);
    EXPECT_EQ(pump.posted, 0);
    loop.IntervallEditChange(200);
    pump.elapse(1000);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(pump.interval, 200);
    EXPECT_FALSE(pump.timerEnabled);
}

TEST_F(PlayLoopPacing, PositiveIntervalPlaysOneStepPerTick) {
    start(250);
    EXPECT_FALSE(loop.Stopped);
    EXPECT_FALSE(loop.FastMode);
    EXPECT_EQ(pump.posted, 0);
    pump.elapse(1000);
    EXPECT_EQ(steps, 4);
    loop.StopBtnClick();
    pump.elapse(1000);
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(loop.Stopped);
}

TEST_F(PlayLoopPacing, FastModeYieldsEveryStepsPerYieldSteps) {
    struct Case {
        int interval, stepsPerYield;
    };
    for (const Case c : {Case{0, 1}, Case{-1, 1}, Case{-50, 50}, Case{-1000, 1000}}) {
        steps = 0;
        stepsAtPass.clear();
        pump.passes = 0;
        start(c.interval);
        EXPECT_EQ(loop.StepsPerYield, c.stepsPerYield);
        EXPECT_FALSE(pump.ticking()) << "a timer of interval 0 does not tick";
        stopOnPass(3);
        pump.deliverPosted();
        // Stop is seen right after the pass that handled it: no further step.
        EXPECT_EQ(stepsAtPass,
                  (std::vector<int>{c.stepsPerYield, 2 * c.stepsPerYield, 3 * c.stepsPerYield}))
            << c.interval;
        EXPECT_EQ(steps, 3 * c.stepsPerYield);
    }
}

TEST_F(PlayLoopPacing, AutoPlayAlwaysPlaysAtLeastOneStep) {
    start(-10);
    loop.StopBtnClick();  // the message is still waiting
    pump.deliverPosted();
    EXPECT_EQ(steps, 1);
}

TEST_F(PlayLoopPacing, ContinueAfterStopResumesFastPlay) {
    start(-10);
    stopOnPass(1);
    pump.deliverPosted();
    EXPECT_EQ(steps, 10);
    start(-10);  // "Weiter"
    EXPECT_EQ(pump.posted, 1);
    stopOnPass(2);
    pump.deliverPosted();
    EXPECT_EQ(steps, 20);
}

TEST_F(PlayLoopPacing, SwitchingToAPositiveIntervalEndsTheFastLoopAfterThePass) {
    start(-10);
    pump.onPass = [this] {
        stepsAtPass.push_back(steps);
        if (pump.passes == 2) loop.IntervallEditChange(200);
    };
    pump.deliverPosted();
    EXPECT_EQ(steps, 20);
    EXPECT_FALSE(loop.FastMode);
    EXPECT_FALSE(loop.Stopped);
    // The timer, still enabled, takes over.
    pump.elapse(1000);
    EXPECT_EQ(steps, 25);
}

TEST_F(PlayLoopPacing, SwitchingToFastModeStartsTheFastLoopAtOnce) {
    start(200);
    pump.elapse(400);
    EXPECT_EQ(steps, 2);
    loop.IntervallEditChange(-10);
    EXPECT_FALSE(pump.ticking());
    EXPECT_EQ(pump.posted, 1);
    stopOnPass(1);
    pump.deliverPosted();
    EXPECT_EQ(steps, 12);
}

TEST_F(PlayLoopPacing, NestedLoopsEndOnTheSameStop) {
    start(-1);
    pump.onPass = [this] {
        if (pump.passes == 1) loop.start(-1);  // "Weiter" again while playing: a nested loop
        if (pump.passes == 3) loop.StopBtnClick();
    };
    pump.deliverPosted();
    EXPECT_EQ(pump.postedTotal, 2);
    EXPECT_EQ(pump.posted, 0);
    // Outer: step, pass 1 (inner: step, pass 2, step, pass 3 -> stop) -> return.
    EXPECT_EQ(steps, 3);
}

TEST_F(PlayLoopPacing, SeriesEndAndClosingEndTheFastLoop) {
    start(-1);
    pump.onPass = [this] {
        if (pump.passes == 2) loop.seriesEnded();
    };
    pump.deliverPosted();
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(loop.Stopped);
    EXPECT_FALSE(pump.timerEnabled);

    start(-1);
    pump.onPass = [this] {
        if (pump.passes == 4) loop.closing();
    };
    pump.deliverPosted();
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(loop.FastMode);
}
