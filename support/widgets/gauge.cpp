#include "support/widgets/gauge.h"

#include <QPainter>
#include <algorithm>

namespace support {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::setProgress(int value) {
    value = std::clamp(value, 0, 100);
    if (value == progress_) return;
    progress_ = value;
    update();
}

void TGauge::setForeColor(const QColor& colour) {
    fore_ = colour;
    update();
}

void TGauge::setBackColor(const QColor& colour) {
    back_ = colour;
    update();
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::black);  // the frame
    painter.fillRect(inner, back_);
    QRect bar = inner;
    bar.setWidth(inner.width() * progress_ / 100);
    painter.fillRect(bar, fore_);

    // The part of the text over the bar takes whichever of black and white stands out
    // against the bar colour, the rest the label's text colour.
    const QString text = QString::number(progress_) + u'%';
    const QColor overBar = qGray(fore_.rgb()) < 128 ? Qt::white : Qt::black;
    painter.setFont(font());
    painter.setClipRect(bar);
    painter.setPen(overBar);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(inner.adjusted(bar.width(), 0, 0, 0));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace support
