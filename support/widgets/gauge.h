#pragma once
// TGauge: a horizontal bar with the percentage of its progress written in it, in a bar
// colour over a background colour, framed by a thin line. The progress runs from 0 to
// the maximum (100 unless set otherwise) and is kept within that range.

#include <QColor>
#include <QString>
#include <QWidget>

namespace support {

class TGauge : public QWidget {
    Q_OBJECT

public:
    explicit TGauge(QWidget* parent = nullptr);

    int progress() const noexcept { return progress_; }
    // Kept within 0..maxValue().
    void setProgress(int value);
    int maxValue() const noexcept { return max_; }
    // A maximum below 0 counts as 0, which shows 0 %; the progress is brought down to it.
    void setMaxValue(int maximum);
    // The whole percentage the bar shows, rounded down, and the text written in it.
    int percent() const noexcept { return percent_; }
    QString text() const;

    QColor foreColor() const { return fore_; }
    void setForeColor(const QColor& colour);
    QColor backColor() const { return back_; }
    void setBackColor(const QColor& colour);

    QSize sizeHint() const override { return {97, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    int max_ = 100;
    int progress_ = 0;
    // The picture depends on the percentage alone, so a new progress that keeps it
    // causes no repaint: a series of thousands of games moves the gauge at every game.
    int percent_ = 0;
    QColor fore_ = Qt::black;
    QColor back_ = Qt::white;
};

}  // namespace support
