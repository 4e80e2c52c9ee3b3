#pragma once
// The play loop's pump on Qt: a QTimer that runs only while it is switched on and
// its interval is positive, a posted event standing for the auto-play message, and
// one pass of QCoreApplication::processEvents.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <functional>

#include "engine/play_loop.h"

namespace ui {

class QtPlayPump final : public engine::PlayPump {
public:
    // The auto-play message: the first user event number after Qt's reserved ones.
    static constexpr QEvent::Type AutoPlayEvent = static_cast<QEvent::Type>(QEvent::User + 1);

    // Posts AutoPlayEvent to `window`; each tick of the timer calls `tick`.
    QtPlayPump(QObject* window, std::function<void()> tick);

    void postAutoPlay() override;
    void setTimerEnabled(bool enabled) override;
    void setTimerInterval(std::int32_t milliseconds) override;
    void processEvents() override;

    bool timerRunning() const { return timer_.isActive(); }

private:
    void apply();

    QObject* window_;
    QTimer timer_;
    bool enabled_ = false;
    std::int32_t interval_ = 0;
};

}  // namespace ui
