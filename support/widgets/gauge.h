#pragma once
// TGauge: a horizontal bar from 0 to 100 with its percentage written in it, in a bar
// colour over a background colour, framed by a thin line.

#include <QColor>
#include <QWidget>

namespace support {

class TGauge : public QWidget {
    Q_OBJECT

public:
    explicit TGauge(QWidget* parent = nullptr);

    int progress() const { return progress_; }
    // Kept within 0..100.
    void setProgress(int value);
    QColor foreColor() const { return fore_; }
    void setForeColor(const QColor& colour);
    QColor backColor() const { return back_; }
    void setBackColor(const QColor& colour);

    QSize sizeHint() const override { return {97, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int progress_ = 0;
    QColor fore_ = Qt::black;
    QColor back_ = Qt::white;
};

}  // namespace support
