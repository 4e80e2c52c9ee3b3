#include "ui/gauge.h"

#include <algorithm>

Gauge::Gauge(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(true);
    setFormat(QStringLiteral("%p%"));
    setAlignment(Qt::AlignCenter);
    apply();
}

void Gauge::setMaxValue(int maximum) {
    max_ = std::max(0, maximum);
    progress_ = std::min(progress_, max_);
    apply();
}

void Gauge::setProgress(int progress) {
    progress_ = std::clamp(progress, 0, max_);
    apply();
}

void Gauge::apply() {
    const int percent =
        max_ > 0 ? static_cast<int>(static_cast<long long>(progress_) * 100 / max_) : 0;
    if (max_ == shownMax_ && percent == shownPercent_) return;
    shownMax_ = max_;
    shownPercent_ = percent;
    // An empty range would make the bar busy: give it one step and no progress.
    setRange(0, std::max(1, max_));
    setValue(progress_);
}
