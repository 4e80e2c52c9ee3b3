#include "engine/play_loop.h"

#include <utility>

namespace engine {

PlayLoop::PlayLoop(PlayPump& pump, std::function<void()> turnStep)
    : pump_(pump), turnStep_(std::move(turnStep)) {}

void PlayLoop::takeInterval(std::int32_t interval) noexcept {
    FastMode = interval <= 0;
    StepsPerYield = interval == 0 ? 1 : -interval;
}

void PlayLoop::start(std::int32_t interval) {
    Stopped = false;
    takeInterval(interval);
    if (FastMode && !Stopped) pump_.postAutoPlay();
    pump_.setTimerEnabled(true);
}

void PlayLoop::StopBtnClick() {
    pump_.setTimerEnabled(false);
    Stopped = true;
}

void PlayLoop::IntervallEditChange(std::int32_t interval) {
    // A timer of interval 0 does not tick: fast mode plays instead.
    pump_.setTimerInterval(interval < 0 ? 0 : interval);
    takeInterval(interval);
    if (FastMode && !Stopped) pump_.postAutoPlay();
}

void PlayLoop::AutoPlay() {
    std::int32_t n = StepsPerYield;
    for (;;) {
        turnStep_();
        // A pass may have switched to a positive interval (StepsPerYield < 0); that
        // ends the loop below, and a count that is not positive must not run on.
        if (--n <= 0) {
            pump_.processEvents();
            n = StepsPerYield;
        }
        if (Stopped || !FastMode) return;
    }
}

void PlayLoop::seriesEnded() {
    pump_.setTimerEnabled(false);
    Stopped = true;
}

}  // namespace engine
