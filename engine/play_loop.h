#pragma once
// Pacing of the play: one turn step per timer tick for a positive interval, or, for
// an interval of 0 and below, batches of StepsPerYield turn steps between passes of
// the message pump, run inside the handler of a posted auto-play message. The
// toolkit's timer, message posting and pump sit behind PlayPump.

#include <cstdint>
#include <functional>

namespace engine {

class PlayPump {
public:
    virtual ~PlayPump() = default;
    // Post the auto-play message to the window; its handler calls PlayLoop::AutoPlay.
    virtual void postAutoPlay() = 0;
    // Switch the move timer on or off. It ticks (calling PlayLoop::timerTick) only
    // while it is on and its interval is positive.
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setTimerInterval(std::int32_t milliseconds) = 0;
    // One pass over the window messages that are waiting.
    virtual void processEvents() = 0;
};

class PlayLoop {
public:
    PlayLoop(PlayPump& pump, std::function<void()> turnStep);

    bool Stopped = true;  // nothing plays until started
    bool FastMode = false;
    std::int32_t StepsPerYield = 1;

    // Play resumes at `interval` (the tail of the start button's click, after the
    // window began a series if none was under way).
    void start(std::int32_t interval);
    // The stop button: the timer goes off; the series and the game stay as they are.
    void StopBtnClick();
    // The interval edit changed to `interval`.
    void IntervallEditChange(std::int32_t interval);
    // Handler of the auto-play message: turn steps until stopped or out of fast mode,
    // with a pass of the pump every StepsPerYield steps. Always plays one step first.
    void AutoPlay();
    // A tick of the move timer.
    void timerTick() { turnStep_(); }
    // The series ended: the timer goes off and a running fast loop ends.
    void seriesEnded();
    // The window may close: a running fast loop returns.
    void closing() noexcept { FastMode = false; }

private:
    void takeInterval(std::int32_t interval) noexcept;

    PlayPump& pump_;
    std::function<void()> turnStep_;
};

}  // namespace engine
