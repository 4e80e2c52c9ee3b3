#pragma once
// A message pump without a toolkit: posted auto-play messages wait in a counter,
// the timer advances only when a test lets time pass, and each pass of the pump runs
// what the test says the user does meanwhile, then delivers the waiting messages
// (so a message posted during a fast loop runs nested in it, as with the real pump).

#include <cstdint>
#include <functional>

#include "engine/play_loop.h"

namespace testing_support {

class FakePump : public engine::PlayPump {
public:
    int posted = 0;  // auto-play messages waiting
    bool timerEnabled = false;
    std::int32_t interval = 0;
    int passes = 0;
    int postedTotal = 0;

    std::function<void()> onPass;    // the user's doing during a pass
    std::function<void()> autoPlay;  // handler of an auto-play message
    std::function<void()> tick;      // handler of a timer tick

    void postAutoPlay() override {
        ++posted;
        ++postedTotal;
    }
    void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void setTimerInterval(std::int32_t milliseconds) override { interval = milliseconds; }
    void processEvents() override {
        ++passes;
        if (onPass) onPass();
        deliverPosted();
    }

    bool ticking() const noexcept { return timerEnabled && interval > 0; }

    // Hands every waiting auto-play message to its handler.
    void deliverPosted() {
        while (posted > 0 && autoPlay) {
            --posted;
            autoPlay();
        }
    }

    // Lets `milliseconds` pass: one tick per full interval while the timer ticks.
    void elapse(int milliseconds) {
        int elapsed = 0;
        while (ticking() && elapsed + interval <= milliseconds) {
            elapsed += interval;
            if (tick) tick();
        }
    }
};

}  // namespace testing_support
