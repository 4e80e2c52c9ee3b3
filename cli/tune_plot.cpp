/*
 * Turns the result of a weight search, or the learning curve of a training run, into a PNG of
 * fixed size. Each writer first makes sure a Qt application object exists, then draws onto an
 * in-memory image, then encodes that image and hands the bytes to the atomic file writer. Both
 * pictures share one mapping from data to pixels: the value ranges are settled first, and axes,
 * lines and marks then go through that mapping, so they line up. The ranges must be non-empty,
 * because the mapping divides by them.
 */
#include "cli/tune_plot.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "experiment/paired_blocks.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

constexpr int kWidth = 1000, kHeight = 600;
const QColor kEstimate(120, 150, 210);
const QColor kBest(200, 40, 40);
const QColor kTuned(20, 140, 60);
const QColor kStart(110, 110, 110);

// Text needs fonts, and fonts need a GUI application object. The offscreen platform is
// chosen here, so the plot needs no display whatever the environment says.
std::unique_ptr<QGuiApplication> guiApplication() {
    // Qt allows one application object per process, so an existing one is used as it is and the
    // caller gets null, with nothing to destroy.
    if (QCoreApplication::instance() != nullptr) return nullptr;
    // These are static because QGuiApplication keeps referring to argc and argv for as long as it
    // lives, which is beyond this function's return.
    static int argc = 3;
    static char name[] = "tessarix-batch", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Its notes on the environment (no runtime folder set) are no concern of a plot.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The silent handler is in place only while the constructor runs; later Qt messages go to the
    // previous handler again.
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return app;
}

// Round tick steps (1, 2 or 5 times a power of ten) giving about `count` ticks.
double tickStep(double span, int count) {
    // The span must be above zero for the logarithm. A span of 1.1 with count 8 gives raw 0.1375
    // and power 0.1; 0.1 is too small, so the step is 0.2. As the step is not below raw, at most
    // `count` steps fit in the span.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    // Reached when raw lies above 5 times the power: a span of 60 with count 8 gives raw 7.5,
    // power 1 and a step of 10.
    return 10 * power;
}

// Where the values go: the plot area and the ranges it shows.
struct Frame {
    // In pixels the area runs from 80 to 970 across and from 50 to 520 down; the margins hold the
    // title, the tick labels and the legend.
    QRectF area{80, 50, kWidth - 110, kHeight - 130};
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    // Pixel rows grow downwards, so y is measured up from the bottom edge: y0 lands on 520 and y1
    // on 50.
    QPointF at(double x, double y) const {
        return {area.left() + (x - x0) / (x1 - x0) * area.width(),
                area.bottom() - (y - y0) / (y1 - y0) * area.height()};
    }
};

// Fits the y range around both trace lines and the validation intervals, so neither is cut off,
// and the x range around the games used.
Frame frameFor(const experiment::TuneResult& r, const std::vector<experiment::Interval>& marks) {
    Frame f;
    double low = INFINITY, high = -INFINITY;
    for (const experiment::TraceRow& row : r.trace) {
        low = std::min({low, row.estimate, row.best});
        high = std::max({high, row.estimate, row.best});
    }
    for (const experiment::Interval& i : marks)
        if (!std::isnan(i.low)) {
            low = std::min(low, i.low);
            high = std::max(high, i.high);
        }
    // True both when nothing was seen (low still infinite), which gives 0 to 1, and when all
    // values are equal: 2.0 alone gives 1.5 to 2.5. Without this the y range would be unusable for
    // the mapping.
    if (!(low < high)) {
        low = std::isfinite(low) ? low - 0.5 : 0;
        high = low + 1;
    }
    const double pad = (high - low) * 0.05;
    f.y0 = low - pad;
    f.y1 = high + pad;
    // Room on the right for the validation marks.
    f.x1 = std::max<double>(1, static_cast<double>(r.gamesUsed)) * 1.08;
    return f;
}

std::string number(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void drawAxes(QPainter& p, const Frame& f, const char* xLabel = "games played by the search") {
    p.setPen(QPen(QColor(225, 225, 225), 1));
    const double dy = tickStep(f.y1 - f.y0, 8), dx = tickStep(f.x1 - f.x0, 8);
    // Just enough decimals to tell neighbouring ticks apart: a step of 0.02 has a logarithm of
    // about -1.7, floored to -2, so two decimals; a step of 1 or more needs none.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(dy))));
    // Starts at the first multiple of the step inside the range: from 0.37 with a step of 0.1, the
    // first line is at 0.4.
    for (double y = std::ceil(f.y0 / dy) * dy; y <= f.y1; y += dy) {
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(f.at(f.x0, y), f.at(f.x1, y));
        p.setPen(Qt::black);
        const QPointF a = f.at(f.x0, y);
        p.drawText(QRectF(0, a.y() - 10, f.area.left() - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(number(y, decimals)));
    }
    for (double x = 0; x <= f.x1; x += dx) {
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(f.at(x, f.y0), f.at(x, f.y1));
        p.setPen(Qt::black);
        const QPointF a = f.at(x, f.y0);
        p.drawText(QRectF(a.x() - 50, a.y() + 4, 100, 20), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(static_cast<long long>(x)));
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(f.area);
    p.drawText(QRectF(f.area.left(), f.area.bottom() + 26, f.area.width(), 20), Qt::AlignHCenter,
               xLabel);
    // Moves the origin to the middle of the left margin and turns it, so the text centred on the
    // origin reads upwards; restore() brings back the plain coordinates for what is drawn next.
    p.save();
    p.translate(18, f.area.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-150, -10, 300, 20), Qt::AlignCenter, "points per game");
    p.restore();
}

// Draws a dot at the estimate with its interval as a bar. A NaN estimate draws nothing, and a NaN
// low bound leaves the dot without a bar. The end caps are offset in pixels, so their width does
// not depend on the scale.
void drawMark(QPainter& p, const Frame& f, double x, const experiment::Interval& i,
              const QColor& colour) {
    if (std::isnan(i.estimate)) return;
    p.setPen(QPen(colour, 2));
    p.setBrush(colour);
    if (!std::isnan(i.low)) {
        p.drawLine(f.at(x, i.low), f.at(x, i.high));
        const QPointF lo = f.at(x, i.low), hi = f.at(x, i.high);
        p.drawLine(lo + QPointF(-6, 0), lo + QPointF(6, 0));
        p.drawLine(hi + QPointF(-6, 0), hi + QPointF(6, 0));
    }
    p.drawEllipse(f.at(x, i.estimate), 4, 4);
}

QImage draw(const experiment::TuneResult& r, std::int32_t blockSize, const PlotLabels& labels) {
    const experiment::Interval tuned = experiment::meanOfA(r.validation, blockSize);
    const experiment::Interval start = experiment::meanOfB(r.validation, blockSize);
    const experiment::Interval diff = experiment::meanDifference(r.validation, blockSize);
    // Only the two means are marked on the plot and widen its range; the difference appears as
    // text alone.
    const Frame f = frameFor(r, {tuned, start});

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont("Liberation Sans", 10));
    drawAxes(p, f);

    QPainterPath estimate, best;
    double lastBest = 0;
    for (const experiment::TraceRow& row : r.trace) {
        const double x = static_cast<double>(row.games);
        // The first row only places the pen. Later rows extend the estimate directly but the best
        // as a staircase: from 2.1 at 100 games to 2.4 at 200, it runs level to 200 and then
        // straight up.
        if (estimate.elementCount() == 0) {
            estimate.moveTo(f.at(x, row.estimate));
            best.moveTo(f.at(x, row.best));
        } else {
            estimate.lineTo(f.at(x, row.estimate));
            best.lineTo(f.at(x, lastBest));  // the best so far holds until it is beaten
            best.lineTo(f.at(x, row.best));
        }
        lastBest = row.best;
    }
    // drawPath fills with the current brush, so an open line needs none set.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kEstimate, 1));
    p.drawPath(estimate);
    p.setPen(QPen(kBest, 2));
    p.drawPath(best);

    // The axis ends at 1.08 times the games used, so the marks sit in the middle of the spare
    // strip. With 10000 games the axis ends at 10800 and the marks stand at 10292 and 10508, about
    // 18 pixels apart, which keeps their 12-pixel caps from touching.
    const double markX = static_cast<double>(r.gamesUsed) * 1.04;
    drawMark(p, f, markX - f.x1 * 0.01, start, kStart);
    drawMark(p, f, markX + f.x1 * 0.01, tuned, kTuned);

    p.setFont(QFont("Liberation Sans", 12, QFont::Bold));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 8, kWidth, 24), Qt::AlignHCenter, QString::fromStdString(labels.title));
    p.setFont(QFont("Liberation Sans", 10));
    // `row` counts across, not down: entries start 220 pixels apart, and the 30 pixels for the
    // line sample plus 190 for the text fill that exactly.
    const auto legend = [&](int row, const QColor& c, const std::string& text) {
        const double y = f.area.bottom() + 48;
        const double x = f.area.left() + row * 220;
        p.setPen(QPen(c, 3));
        p.drawLine(QPointF(x, y + 8), QPointF(x + 24, y + 8));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + 30, y, 190, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(text));
    };
    legend(0, kEstimate, "estimate at each iteration");
    legend(1, kBest, "best so far");
    std::string check = "validation (95 % CI)";
    if (!std::isnan(diff.low))
        check += ": tuned - start " + number(diff.estimate, 4) + " [" + number(diff.low, 4) + ", " +
                 number(diff.high, 4) + "]";
    legend(2, kTuned, "tuned, validated");
    legend(3, kStart, "start, validated");
    p.drawText(QRectF(f.area.left(), f.area.top() - 22, f.area.width(), 18),
               Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(check));
    p.end();
    return image;
}

// The learning curve: each point with its interval, joined by a line, and the share
// an equal player would score as a grey line.
QImage drawCurve(const std::vector<CurvePoint>& curve, double even, const PlotLabels& labels) {
    Frame f;
    // Starting from `even` keeps the grey line inside the range whatever the points are, and
    // starting `last` at 1 keeps the x range above zero for an empty curve.
    double low = even, high = even, last = 1;
    for (const CurvePoint& c : curve) {
        // A point without an interval counts with its estimate alone, because its bounds are NaN.
        low = std::min(low, std::isnan(c.points.low) ? c.points.estimate : c.points.low);
        high = std::max(high, std::isnan(c.points.high) ? c.points.estimate : c.points.high);
        last = std::max(last, static_cast<double>(c.games));
    }
    // The floor of 0.1 leaves some padding when all values are equal: 2.0 alone gives 1.995 to
    // 2.005, so the mapping never divides by zero here.
    const double pad = std::max(high - low, 0.1) * 0.05;
    f.y0 = low - pad;
    f.y1 = high + pad;
    f.x1 = last * 1.04;

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont("Liberation Sans", 10));
    drawAxes(p, f, "games trained");
    p.setPen(QPen(kStart, 1, Qt::DashLine));
    p.drawLine(f.at(f.x0, even), f.at(f.x1, even));
    QPainterPath line;
    for (const CurvePoint& c : curve) {
        const QPointF at = f.at(static_cast<double>(c.games), c.points.estimate);
        if (line.elementCount() == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBest, 2));
    p.drawPath(line);
    // Drawn after the line so that the dots and bars lie on top of it.
    for (const CurvePoint& c : curve) drawMark(p, f, static_cast<double>(c.games), c.points, kBest);
    p.setFont(QFont("Liberation Sans", 12, QFont::Bold));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 8, kWidth, 24), Qt::AlignHCenter, QString::fromStdString(labels.title));
    p.setFont(QFont("Liberation Sans", 10));
    p.drawText(QRectF(f.area.left(), f.area.bottom() + 48, f.area.width(), 18), Qt::AlignLeft,
               "red: points per game against the curve field, 95 % CI; grey: an equal player");
    p.end();
    return image;
}

// Encodes into memory first, so a failed encoding returns false before the target path is touched.
bool savePng(const std::string& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    // The size is passed explicitly because PNG data contains zero bytes; the view is valid as
    // long as `bytes` lives, which covers the call.
    return storage::writeFileAtomically(path, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace

bool writeCurvePlot(const std::string& path, const std::vector<CurvePoint>& curve, double even,
                    const PlotLabels& labels) {
    // Held in a local until the function returns, because drawing text needs the application
    // object alive; null here means that another owner already has one.
    const std::unique_ptr<QGuiApplication> app = guiApplication();
    return savePng(path, drawCurve(curve, even, labels));
}

bool writeTunePlot(const std::string& path, const experiment::TuneResult& result,
                   std::int32_t blockSize, const PlotLabels& labels) {
    const std::unique_ptr<QGuiApplication> app = guiApplication();
    return savePng(path, draw(result, blockSize, labels));
}

}  // namespace cli
