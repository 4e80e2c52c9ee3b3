#include "ui/qt_play_pump.h"

#include <QCoreApplication>
#include <utility>

namespace ui {

QtPlayPump::QtPlayPump(QObject* window, std::function<void()> tick) : window_(window) {
    // Ticks must keep their pace: a coarse timer may be 5 % late.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}

void QtPlayPump::postAutoPlay() { QCoreApplication::postEvent(window_, new QEvent(AutoPlayEvent)); }

void QtPlayPump::setTimerEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void QtPlayPump::setTimerInterval(std::int32_t milliseconds) {
    interval_ = milliseconds;
    apply();
}

void QtPlayPump::apply() {
    // A QTimer of interval 0 would fire on every pass of the event loop; ours must
    // not tick at all then.
    if (enabled_ && interval_ > 0) {
        if (!timer_.isActive() || timer_.interval() != interval_) timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

void QtPlayPump::processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace ui
