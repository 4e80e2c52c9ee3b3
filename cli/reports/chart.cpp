/*
 * Draws a chart with Qt into an image in memory and stores it as a PNG. writeChartPng calls draw,
 * which has frameFor fix the plot area and the value ranges; the axes and the series then turn
 * values into pixels through that one Frame, so they agree. A chart with yTicks is laid out as
 * labelled rows, any other gets a numbered y axis. Points without a finite x and y are ignored
 * both for the ranges and in the drawing. A ChartSession has to be alive while charts are drawn,
 * unless the process already has a Qt GUI application.
 */
#include "cli/reports/chart.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <clocale>

#include "storage/atomic_file.h"

namespace cli {

namespace {

constexpr int kWidth = 1000, kHeight = 600;

// Takes the colour as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0. Bits above the
// lowest 24 are ignored.
QColor colourOf(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// Round tick steps (1, 2 or 5 times a power of ten) giving about `count` ticks.
double tickStep(double span, int count) {
    // The span must be above zero for the logarithm. A span of 37 with 8 ticks gives 4.625, power
    // 1 and step 5; a span of 0.7 gives 0.0875, power 0.01, and as 0.05 is too small, step 0.1.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

// Ties the value ranges to the plot area in pixels. x0 and x1, and likewise y0 and y1, must
// differ, since at() divides by their distance; frameFor widens ranges that have collapsed.
struct Frame {
    QRectF area{80, 50, kWidth - 110, kHeight - 130};
    bool rows = false;  // labels at given y
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    // Image y grows downwards, so values are measured up from the bottom edge. In the default area
    // y0 lands on pixel 520 and y1 on pixel 50.
    QPointF at(double x, double y) const {
        return {area.left() + (x - x0) / (x1 - x0) * area.width(),
                area.bottom() - (y - y0) / (y1 - y0) * area.height()};
    }
};

// The range of the values (error bars included), padded; a single value gets room.
void fit(double& low, double& high, double pad) {
    // The negated comparisons also catch NaN and the reversed infinities that remain when there
    // was no value. A single value 3 becomes 2.5 to 3.5, and a pad of 0.05 makes that 2.45 to
    // 3.55.
    if (!(low <= high)) low = 0, high = 1;
    if (!(low < high)) low -= 0.5, high += 0.5;
    const double room = (high - low) * pad;
    low -= room;
    high += room;
}

int heightOf(const Chart& c) { return c.height > 0 ? c.height : kHeight; }

Frame frameFor(const Chart& c, double labelWidth) {
    Frame f;
    const int height = heightOf(c);
    f.area = QRectF(80, 50, kWidth - 110, height - 130);
    if (!c.yTicks.empty()) {
        f.rows = true;
        // Long row labels push the left edge inwards, while the right edge stays at pixel 970 as
        // in the other layout.
        const double left = std::max(80.0, labelWidth + 24);
        f.area = QRectF(left, 50, kWidth - 30 - left, height - 130);
    }
    // The ranges start reversed so that the first value replaces both ends. If none comes, low
    // stays above high, which the checks further down recognise.
    double xl = INFINITY, xh = -INFINITY, yl = INFINITY, yh = -INFINITY;
    for (const ChartSeries& s : c.series)
        for (const ChartPoint& p : s.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            xl = std::min(xl, p.x), xh = std::max(xh, p.x);
            yl = std::min(yl, p.y), yh = std::max(yh, p.y);
            // A bar counts only when both its ends are finite, the same condition under which
            // drawSeries draws it.
            if (std::isfinite(p.low) && std::isfinite(p.high)) {
                if (s.barsAlongX)
                    xl = std::min(xl, p.low), xh = std::max(xh, p.high);
                else
                    yl = std::min(yl, p.low), yh = std::max(yh, p.high);
            }
        }
    // Labelled ticks widen the range too, so a label without any point near it still has its
    // place.
    for (const auto& [x, label] : c.xTicks) xl = std::min(xl, x), xh = std::max(xh, x);
    if (f.rows) {
        // Half a row of room above the first and below the last.
        for (const auto& [y, label] : c.yTicks) yl = std::min(yl, y), yh = std::max(yh, y);
        if (!(yl <= yh)) yl = 0, yh = 1;
        // Each row is taken to be one unit high: rows at 1, 2 and 3 give a range from 0.5 to 3.5.
        f.y0 = yl - 0.5;
        f.y1 = yh + 0.5;
        if (std::isfinite(c.xFrom) && std::isfinite(c.xTo) && c.xFrom < c.xTo)
            xl = c.xFrom, xh = c.xTo;
        fit(xl, xh, 0.05);
        f.x0 = xl;
        f.x1 = xh + (xh - xl) * c.xPadRight;
        return f;
    }
    // A valid xFrom and xTo replace the measured range completely, so points outside them may
    // exist and are left to the clipping in draw.
    if (std::isfinite(c.xFrom) && std::isfinite(c.xTo) && c.xFrom < c.xTo) xl = c.xFrom, xh = c.xTo;
    fit(yl, yh, 0.05);
    if (!(xl <= xh)) xl = 0, xh = 1;
    if (!(xl < xh)) xl -= 0.5, xh += 0.5;
    const double span = xh - xl;
    // A numbered axis always includes 0: values from 5 to 20 give an axis starting at 0. Labelled
    // ticks get 5 % of room on each side instead, so ticks from 1 to 5 span 0.8 to 5.2 before
    // xPadRight is added.
    f.x0 = c.xTicks.empty() ? std::min(0.0, xl) : xl - span * 0.05;
    f.x1 = xh + span * (c.xTicks.empty() ? c.xPadRight : 0.05 + c.xPadRight);
    f.y0 = yl;
    f.y1 = yh;
    return f;
}

// Rows: a label at each given y, the x axis numbered.
void drawRowAxes(QPainter& p, const Frame& f, const Chart& c) {
    const QPen grid(QColor(225, 225, 225), 1);
    for (const auto& [y, label] : c.yTicks) {
        p.setPen(grid);
        p.drawLine(f.at(f.x0, y), f.at(f.x1, y));
        p.setPen(Qt::black);
        const QPointF a = f.at(f.x0, y);
        // The label box ends 8 pixels left of the plot and is centred on the row's line. frameFor
        // has made the margin wide enough for the longest label.
        p.drawText(QRectF(0, a.y() - 10, f.area.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                   text(label));
    }
    const double dx = tickStep(f.x1 - f.x0, 8);
    // Enough decimals to tell neighbouring ticks apart: a step of 0.05 gives 2, a step of 20 gives
    // 0.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(dx))));
    // Starts at the first multiple of the step inside the frame: from 0.8 with step 0.5, the first
    // tick is 1.0.
    for (double x = std::ceil(f.x0 / dx) * dx; x <= f.x1; x += dx) {
        p.setPen(grid);
        p.drawLine(f.at(x, f.y0), f.at(x, f.y1));
        p.setPen(Qt::black);
        const QPointF a = f.at(x, f.y0);
        p.drawText(QRectF(a.x() - 60, a.y() + 4, 120, 20), Qt::AlignHCenter | Qt::AlignTop,
                   text(chartNumber(x, decimals)));
    }
    // The border comes after the grid so that it covers the ends of the grid lines. Without
    // NoBrush the rectangle could be filled over them.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f.area);
    p.drawText(QRectF(f.area.left(), f.area.bottom() + 26, f.area.width(), 20), Qt::AlignHCenter,
               text(c.xLabel));
}

void drawAxes(QPainter& p, const Frame& f, const Chart& c) {
    if (f.rows) return drawRowAxes(p, f, c);
    const QPen grid(QColor(225, 225, 225), 1);
    const double dy = tickStep(f.y1 - f.y0, 8);
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(dy))));
    for (double y = std::ceil(f.y0 / dy) * dy; y <= f.y1; y += dy) {
        p.setPen(grid);
        p.drawLine(f.at(f.x0, y), f.at(f.x1, y));
        p.setPen(Qt::black);
        const QPointF a = f.at(f.x0, y);
        p.drawText(QRectF(0, a.y() - 10, f.area.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                   text(chartNumber(y, decimals)));
    }
    const auto xTick = [&](double x, const std::string& label) {
        p.setPen(grid);
        p.drawLine(f.at(x, f.y0), f.at(x, f.y1));
        p.setPen(Qt::black);
        const QPointF a = f.at(x, f.y0);
        p.drawText(QRectF(a.x() - 60, a.y() + 4, 120, 20), Qt::AlignHCenter | Qt::AlignTop,
                   text(label));
    };
    if (c.xTicks.empty()) {
        const double dx = tickStep(f.x1 - f.x0, 8);
        const int xDecimals = std::max(0, static_cast<int>(-std::floor(std::log10(dx))));
        for (double x = std::ceil(f.x0 / dx) * dx; x <= f.x1; x += dx)
            xTick(x, chartNumber(x, xDecimals));
    } else {
        for (const auto& [x, label] : c.xTicks) xTick(x, label);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(f.area);
    p.drawText(QRectF(f.area.left(), f.area.bottom() + 26, f.area.width(), 20), Qt::AlignHCenter,
               text(c.xLabel));
    // Moves the origin to the middle of the left margin before turning, because the rotation is
    // about the origin. The restore is needed, or all later drawing would be turned as well.
    p.save();
    p.translate(18, f.area.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-200, -10, 400, 20), Qt::AlignCenter, text(c.yLabel));
    p.restore();
}

void drawSeries(QPainter& p, const Frame& f, const ChartSeries& s) {
    const QColor colour = colourOf(s.colour);
    // The line goes first so that bars and dots lie on top of it.
    if (s.line) {
        QPainterPath path;
        double last = 0;
        for (const ChartPoint& pt : s.points) {
            if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) continue;
            // Asks the path and not the loop whether this is the first point, since points before
            // it may have been skipped. A skipped point leaves no gap: its neighbours are joined.
            if (path.elementCount() == 0) {
                path.moveTo(f.at(pt.x, pt.y));
            } else {
                // A step keeps the old value up to the new x and then changes it: from (1, 2) to
                // (3, 5) the path runs through (3, 2).
                if (s.steps) path.lineTo(f.at(pt.x, last));
                path.lineTo(f.at(pt.x, pt.y));
            }
            last = pt.y;
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, s.width));
        p.drawPath(path);
    }
    for (const ChartPoint& pt : s.points) {
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) continue;
        p.setPen(QPen(colour, 2));
        p.setBrush(colour);
        if (std::isfinite(pt.low) && std::isfinite(pt.high) && s.barsAlongX) {
            // The caps at the ends are offsets in pixels, so they keep their size whatever the
            // scale of the axes.
            const QPointF lo = f.at(pt.low, pt.y), hi = f.at(pt.high, pt.y);
            p.drawLine(lo, hi);
            p.drawLine(lo + QPointF(0, -5), lo + QPointF(0, 5));
            p.drawLine(hi + QPointF(0, -5), hi + QPointF(0, 5));
        } else if (std::isfinite(pt.low) && std::isfinite(pt.high)) {
            const QPointF lo = f.at(pt.x, pt.low), hi = f.at(pt.x, pt.high);
            p.drawLine(lo, hi);
            p.drawLine(lo + QPointF(-6, 0), lo + QPointF(6, 0));
            p.drawLine(hi + QPointF(-6, 0), hi + QPointF(6, 0));
        }
        // A point with a finite low end gets its dot even when the series has no marks, so the
        // estimate shows on its bar.
        if (s.marks || std::isfinite(pt.low)) p.drawEllipse(f.at(pt.x, pt.y), 4, 4);
    }
}

QImage draw(const Chart& c) {
    QImage image(kWidth, heightOf(c), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont("Liberation Sans", 10));
    // The labels are measured with the font that later draws them, and before frameFor, which
    // needs the width to place the plot.
    double labelWidth = 0;
    for (const auto& [y, label] : c.yTicks)
        labelWidth = std::max<double>(labelWidth, p.fontMetrics().horizontalAdvance(text(label)));
    const Frame f = frameFor(c, labelWidth);
    drawAxes(p, f, c);
    p.save();
    // Values outside a fixed x range must not run over the labels. The margin of 8 pixels leaves
    // dots on the edge whole, and the restore lifts the clip for the title and legend outside the
    // plot.
    p.setClipRect(f.area.adjusted(-8, -8, 8, 8));
    for (const ChartSeries& s : c.series) drawSeries(p, f, s);
    p.restore();

    p.setFont(QFont("Liberation Sans", 12, QFont::Bold));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 8, kWidth, 24), Qt::AlignHCenter, text(c.title));
    p.setFont(QFont("Liberation Sans", 10));
    int slot = 0;
    for (const ChartSeries& s : c.series) {
        if (s.label.empty()) continue;
        const double y = f.area.bottom() + 48;
        // Only labelled series take up a slot, so the legend has no holes. Entries stand 220
        // pixels apart: with the left edge at 80, the third begins at 520.
        const double x = f.area.left() + slot++ * 220;
        p.setPen(QPen(colourOf(s.colour), 3));
        p.drawLine(QPointF(x, y + 8), QPointF(x + 24, y + 8));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + 30, y, 190, 18), Qt::AlignLeft | Qt::AlignVCenter, text(s.label));
    }
    if (!c.note.empty())
        p.drawText(QRectF(f.area.left(), f.area.top() - 22, f.area.width(), 18),
                   Qt::AlignRight | Qt::AlignVCenter, text(c.note));
    // Painting has to end before the image is handed out, because the painter still refers to it.
    p.end();
    return image;
}

}  // namespace

// Holds the application only if this session created it. Otherwise app stays empty, and ending the
// session leaves the existing application alone.
struct ChartSession::Impl {
    std::unique_ptr<QGuiApplication> app;
};

ChartSession::ChartSession() : impl_(std::make_unique<Impl>()) {
    if (QCoreApplication::instance() != nullptr) return;
    // Fonts need a GUI application object; the offscreen platform needs no display.
    static int argc = 3;
    // Qt keeps referring to argc and argv for as long as the application lives, so they are static
    // and not locals of the constructor.
    static char name[] = "tessarix-batch", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Its notes on the environment (no runtime folder set) are no concern of a chart.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Messages are dropped only while the application is being constructed; the earlier handler is
    // put back straight after, so later Qt warnings appear again.
    impl_->app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    // Qt takes the user's locale for the C library; every number the program prints
    // (text, CSV, JSON, the chart) stays in the C form.
    std::setlocale(LC_ALL, "C");
}

// Defined here because destroying the unique_ptr needs the complete Impl.
ChartSession::~ChartSession() = default;

bool chartsAvailable() { return true; }

storage::WriteOutcome writeChartPng(const std::string& path, const Chart& chart) {
    if (QGuiApplication::instance() == nullptr) return {"no drawing session was started"};
    const QImage image = draw(chart);
    // The PNG is encoded fully in memory first, so a failed encoding returns before the file at
    // path is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {"the image could not be encoded as PNG"};
    return storage::writeFileAtomically(path, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace cli
