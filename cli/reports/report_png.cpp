// The report's figures as PNG, from the same marks as their SVG: Qt's painter on an image,
// without a display (the program's drawing session provides the fonts).

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "cli/reports/report_figure.h"

namespace cli::report {

namespace {

// Takes the colour as 0xRRGGBB: 0xC82828 gives 200, 40, 40. Negative values mean "no colour" and
// are sorted out by the callers.
QColor colourOf(std::int64_t rgb, double opacity = 1) {
    QColor c((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// Sets both pen and brush, also when there is none, because the painter keeps them from the mark
// before.
void setPaint(QPainter& p, const Mark& m) {
    if (m.stroke < 0) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(colourOf(m.stroke, m.opacity), m.width);
        // Qt measures dashes in pen widths. Dividing by the width keeps them at 6 and 4 pixels: a
        // pen of width 2 gets the pattern 3, 2.
        if (m.dashed) pen.setDashPattern({6 / m.width, 4 / m.width});
        p.setPen(pen);
    }
    p.setBrush(m.fill < 0 ? QBrush(Qt::NoBrush) : QBrush(colourOf(m.fill, m.opacity)));
}

// Text takes its colour from fill, through the pen, and is black when fill is negative.
void drawText(QPainter& p, const Mark& m) {
    QFont font("Liberation Sans");
    font.setPixelSize(static_cast<int>(std::lround(m.size)));
    font.setBold(m.bold);
    p.setFont(font);
    p.setPen(colourOf(m.fill < 0 ? 0 : m.fill));
    const QString text = QString::fromStdString(m.text);
    const double advance = p.fontMetrics().horizontalAdvance(text);
    const double shift = m.anchor == Anchor::Start    ? 0
                         : m.anchor == Anchor::Middle ? advance / 2
                                                      : advance;
    // Moving the origin to the anchor before turning makes the shift run along the text, upright
    // or not. A centred text 80 wide starts at -40.
    p.save();
    p.translate(m.x, m.y);
    if (m.upright) p.rotate(-90);
    p.drawText(QPointF(-shift, 0), text);
    p.restore();
}

}  // namespace

bool pngAvailable() { return true; }

storage::WriteOutcome writeFigurePng(const std::string& path, const Figure& f) {
    if (QGuiApplication::instance() == nullptr) return {"no drawing session was started"};
    QImage image(f.width, f.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Marks are painted in list order, so a later one covers an earlier one.
    for (const Mark& m : f.marks) {
        switch (m.kind) {
            case Mark::Kind::Line:
                setPaint(p, m);
                p.drawLine(QPointF(m.x, m.y), QPointF(m.x2, m.y2));
                break;
            case Mark::Kind::Box:
                // For a box x2 and y2 are its width and height, not a second corner as for a line.
                setPaint(p, m);
                p.drawRect(QRectF(m.x, m.y, m.x2, m.y2));
                break;
            case Mark::Kind::Dot:
                setPaint(p, m);
                p.drawEllipse(QPointF(m.x, m.y), m.radius, m.radius);
                break;
            case Mark::Kind::Path: {
                QPolygonF polygon;
                for (const auto& [x, y] : m.points) polygon << QPointF(x, y);
                setPaint(p, m);
                if (m.closed)
                    p.drawPolygon(polygon);
                else
                    p.drawPolyline(polygon);
                break;
            }
            case Mark::Kind::Text:
                drawText(p, m);
                break;
        }
    }
    // Painting has to be finished before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a failure here returns before the file at path is touched.
    if (!image.save(&buffer, "PNG")) return {"the image could not be encoded as PNG"};
    return storage::writeFileAtomically(path, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace cli::report
