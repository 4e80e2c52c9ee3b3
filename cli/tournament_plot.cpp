/*
 * Renders a rating list as a PNG, one row of fixed height per entry in the order given.
 * writeRatingPlot first makes sure a Qt application object exists, which text drawing needs; draw
 * then fixes the value range and paints grid, rows and labels onto an image, and the encoded bytes
 * go to disk in one atomic write. Entries with a NaN rating keep their row and name but get no
 * mark.
 */
#include "cli/tournament_plot.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "storage/atomic_file.h"

namespace cli {

namespace {

constexpr int kWidth = 900, kTop = 50, kRow = 26, kBottom = 50, kLeft = 170, kRight = 30;
const QColor kBar(120, 150, 210);
const QColor kPoint(200, 40, 40);

// Text needs fonts, and fonts a GUI application object; the offscreen platform needs no
// display whatever the environment says.
std::unique_ptr<QGuiApplication> guiApplication() {
    // Qt allows one application object at a time; when one exists already, the null result leaves
    // the caller owning nothing.
    if (QCoreApplication::instance() != nullptr) return nullptr;
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does;
    // hence static.
    static int argc = 3;
    static char name[] = "tessarix-batch", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Silences Qt's messages just while the application starts; the earlier handler is put back
    // right after.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return app;
}

QString number(double v, double step) {
    if (std::abs(v) < step / 2) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%+.0f", v);
    return text;
}

QImage draw(const std::vector<RatingRow>& rows, const std::string& title) {
    const int height =
        kTop + kRow * static_cast<int>(std::max<std::size_t>(rows.size(), 1)) + kBottom;
    // Starting both at 0 keeps the zero line in the picture even when all ratings lie on one side.
    double low = 0, high = 0;
    for (const RatingRow& r : rows)
        if (!std::isnan(r.rating.estimate)) {
            // A NaN bound is replaced by 0, which is in the range already, since min and max give
            // no dependable result with NaN.
            low = std::min({low, r.rating.estimate, std::isnan(r.rating.low) ? 0 : r.rating.low});
            high =
                std::max({high, r.rating.estimate, std::isnan(r.rating.high) ? 0 : r.rating.high});
        }
    // At least 1 on each side, so that ratings all at 0 still give the range -1..1 and neither x
    // nor the logarithm below meets a width of 0.
    const double pad = std::max(1.0, (high - low) * 0.05);
    low -= pad;
    high += pad;
    const QRectF area(kLeft, kTop, kWidth - kLeft - kRight,
                      kRow * static_cast<double>(rows.size()));
    const auto x = [&](double v) { return area.left() + (v - low) / (high - low) * area.width(); };

    QImage image(kWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont("Liberation Sans", 10));
    // Round ticks: 1, 2 or 5 times a power of ten, about eight of them.
    const double raw = (high - low) / 8, power = std::pow(10.0, std::floor(std::log10(raw)));
    // A range of 400 gives raw 50 and power 10, so the step is 5 * 10 = 50; with low = -110 the
    // first tick is at ceil(-2.2) * 50 = -100.
    const double step = raw <= power       ? power
                        : raw <= 2 * power ? 2 * power
                        : raw <= 5 * power ? 5 * power
                                           : 10 * power;
    for (double v = std::ceil(low / step) * step; v <= high; v += step) {
        p.setPen(QPen(v == 0 ? QColor(120, 120, 120) : QColor(225, 225, 225), 1));
        p.drawLine(QPointF(x(v), area.top()), QPointF(x(v), area.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(x(v) - 40, area.bottom() + 4, 80, 18), Qt::AlignHCenter | Qt::AlignTop,
                   number(v, step));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RatingRow& r = rows[i];
        const double y = area.top() + kRow * (static_cast<double>(i) + 0.5);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y - kRow / 2.0, kLeft - 10, kRow), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(r.name));
        if (std::isnan(r.rating.estimate)) continue;
        if (!std::isnan(r.rating.low)) {
            p.setPen(QPen(kBar, 6, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(x(r.rating.low), y), QPointF(x(r.rating.high), y));
        }
        p.setPen(QPen(kPoint, 1));
        p.setBrush(kPoint);
        p.drawEllipse(QPointF(x(r.rating.estimate), y), 4, 4);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(area);
    p.drawText(QRectF(area.left(), area.bottom() + 24, area.width(), 20), Qt::AlignHCenter,
               "rating (Elo scale), 95 % interval");
    p.setFont(QFont("Liberation Sans", 12, QFont::Bold));
    p.drawText(QRectF(0, 12, kWidth, 24), Qt::AlignHCenter, QString::fromStdString(title));
    p.end();
    return image;
}

}  // namespace

bool writeRatingPlot(const std::string& path, const std::vector<RatingRow>& rows,
                     const std::string& title) {
    // Not used by name, but it must stay alive until the drawing is done.
    const std::unique_ptr<QGuiApplication> app = guiApplication();
    const QImage image = draw(rows, title);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    return storage::writeFileAtomically(path, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace cli
