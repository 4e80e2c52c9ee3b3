#pragma once
// A progress bar with the rules of a gauge: the minimum is 0, the progress is held
// within 0..maximum, and a maximum of 0 (or below) shows 0 % rather than the busy
// animation a QProgressBar shows for an empty range.

#include <QProgressBar>

class Gauge : public QProgressBar {
    Q_OBJECT

public:
    explicit Gauge(QWidget* parent = nullptr);

    int maxValue() const noexcept { return max_; }
    int progress() const noexcept { return progress_; }
    // A maximum below 0 counts as 0; the progress is brought down to it.
    void setMaxValue(int maximum);
    void setProgress(int progress);

private:
    void apply();

    int max_ = 0;
    int progress_ = 0;
    // What the bar shows: the bar measures its text on every new value, so it is
    // told only when the whole percentage changes (a bar of some hundred pixels
    // moves by about a pixel per percent, which is all that could show).
    int shownMax_ = -1;
    int shownPercent_ = -1;
};
