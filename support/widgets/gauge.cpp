/*
 * Turns a progress and a maximum into a whole percentage and paints it as a bar with its text.
 * Both value setters bring their number into range first and then call apply(), which recomputes
 * the percentage and asks for a repaint if it moved. paintEvent() draws from the stored percentage
 * and colours alone.
 */
#include "support/widgets/gauge.h"

#include <QPainter>
#include <algorithm>

namespace support {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::setProgress(int value) {
    progress_ = std::clamp(value, 0, max_);
    apply();
}

void TGauge::setMaxValue(int maximum) {
    max_ = std::max(0, maximum);
    progress_ = std::min(progress_, max_);
    apply();
}

QString TGauge::text() const { return QString::number(percent_) + u'%'; }

void TGauge::apply() {
    // The product is taken in 64 bits because a progress of 30,000,000 times 100 would overflow an
    // int. A maximum of 0 skips the division.
    const int percent =
        max_ > 0 ? static_cast<int>(static_cast<long long>(progress_) * 100 / max_) : 0;
    if (percent == percent_) return;
    percent_ = percent;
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
    bar.setWidth(inner.width() * percent_ / 100);
    painter.fillRect(bar, fore_);

    // The part of the text over the bar takes whichever of black and white stands out
    // against the bar colour, the rest the label's text colour.
    const QString shown = text();
    const QColor overBar = qGray(fore_.rgb()) < 128 ? Qt::white : Qt::black;
    painter.setFont(font());
    painter.setClipRect(bar);
    painter.setPen(overBar);
    painter.drawText(inner, Qt::AlignCenter, shown);
    // This clip starts where the bar ends, so the two drawings of the same centred text meet
    // without overlapping.
    painter.setClipRect(inner.adjusted(bar.width(), 0, 0, 0));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignCenter, shown);
}

}  // namespace support
