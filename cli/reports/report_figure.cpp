/*
 * Collects drawing marks in a figure and writes them out as SVG. The drawing methods only append
 * to the list, and the writer follows its order, so what is added later covers what came before.
 * Coordinates are pixels with y growing downwards. The plot helpers choose value ranges and ticks,
 * convert values to pixels through the axes and then call the same drawing methods, which is why a
 * grid has to be drawn ahead of the data.
 */
#include "cli/reports/report_figure.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace cli::report {

void Figure::line(double x1, double y1, double x2_, double y2_, std::int64_t colour, double w,
                  bool dashed) {
    Mark m;
    m.kind = Mark::Kind::Line;
    m.x = x1, m.y = y1, m.x2 = x2_, m.y2 = y2_;
    m.stroke = colour, m.width = w, m.dashed = dashed;
    marks.push_back(std::move(m));
}

void Figure::box(double x, double y, double w, double h, std::int64_t fill, std::int64_t stroke,
                 double opacity) {
    Mark m;
    m.kind = Mark::Kind::Box;
    m.x = x, m.y = y, m.x2 = w, m.y2 = h;
    m.fill = fill, m.stroke = stroke, m.opacity = opacity;
    marks.push_back(std::move(m));
}

void Figure::dot(double x, double y, double radius, std::int64_t fill, std::int64_t stroke) {
    Mark m;
    m.kind = Mark::Kind::Dot;
    m.x = x, m.y = y, m.radius = radius;
    m.fill = fill, m.stroke = stroke;
    marks.push_back(std::move(m));
}

void Figure::text(double x, double y, std::string t, Anchor anchor, double size, bool bold) {
    Mark m;
    m.kind = Mark::Kind::Text;
    m.x = x, m.y = y, m.text = std::move(t);
    m.anchor = anchor, m.size = size, m.bold = bold;
    // Letters are painted by their fill; a stroke would outline them.
    m.stroke = -1, m.fill = 0x000000;
    marks.push_back(std::move(m));
}

// The fill keeps its default of none, so an open curve does not paint the area it spans.
void Figure::path(std::vector<std::pair<double, double>> points, std::int64_t stroke, double w) {
    Mark m;
    m.kind = Mark::Kind::Path;
    m.points = std::move(points);
    m.stroke = stroke, m.width = w;
    marks.push_back(std::move(m));
}

// The points must run once around the area, for instance along the upper edge and back along the
// lower one, as they are joined in the given order and the last to the first.
void Figure::band(std::vector<std::pair<double, double>> outline, std::int64_t fill,
                  double opacity) {
    Mark m;
    m.kind = Mark::Kind::Path;
    m.points = std::move(outline);
    m.closed = true;
    m.stroke = -1, m.fill = fill, m.opacity = opacity;
    marks.push_back(std::move(m));
}

namespace {

// One decimal is enough for pixels and keeps the file short. What is not finite, or too long for
// the buffer, becomes 0, so the attribute still holds a number. The ".0" goes first and the sign
// check follows: -0.04 is written "-0.0", cut to "-0" and returned as "0".
std::string coordinate(double v) {
    if (!std::isfinite(v)) v = 0;
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
    std::string s = ec == std::errc{} ? std::string(buffer, end) : "0";
    if (s.ends_with(".0")) s.resize(s.size() - 2);
    return s == "-0" ? "0" : s;
}

std::string colour(std::int64_t rgb) {
    if (rgb < 0) return "none";
    static const char* const digits = "0123456789abcdef";
    std::string s = "#";
    // Takes six hex digits from the highest down, so leading zeros stay: 0x0072b2 gives "#0072b2".
    for (int shift = 20; shift >= 0; shift -= 4) s += digits[(rgb >> shift) & 0xF];
    return s;
}

}  // namespace

std::string markupText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Works byte by byte. The unsigned cast below matters where char is signed: the bytes of a
    // UTF-8 letter would otherwise be negative, count as control characters and turn into blanks.
    // Line ends do become blanks.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are no XML text.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                    out += ' ';
                else
                    out += c;
        }
    }
    return out;
}

namespace {

// The value is inserted as it is, so free text must pass through markupText before it comes here.
std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

// Writes the attributes that all marks but text share, leaving out those that would only state the
// default, such as a full opacity.
std::string paint(const Mark& m) {
    std::string s = attribute("fill", colour(m.fill)) + attribute("stroke", colour(m.stroke));
    if (m.stroke >= 0) s += attribute("stroke-width", coordinate(m.width));
    if (m.dashed) s += attribute("stroke-dasharray", "6 4");
    if (m.opacity < 1) s += attribute("opacity", number(m.opacity, 2));
    if (!m.cls.empty()) s += attribute("class", markupText(m.cls));
    return s;
}

// Ends the element that the caller opened, so `element` must be the same name. A tip becomes a
// title child, which browsers show on hovering; without one the element closes itself.
std::string closing(const Mark& m, const char* element) {
    if (m.tip.empty()) return "/>";
    return "><title>" + markupText(m.tip) + "</title></" + element + ">";
}

}  // namespace

std::string svgText(const Figure& f) {
    std::string s =
        "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attribute("width", std::to_string(f.width)) +
        attribute("height", std::to_string(f.height)) +
        attribute("viewBox", "0 0 " + std::to_string(f.width) + " " + std::to_string(f.height)) +
        attribute("font-family", "Liberation Sans, Arial, Helvetica, sans-serif") +
        attribute("role", "img") + ">\n";
    s += "<title>" + markupText(f.heading) + "</title>\n";
    // The background comes before all marks, or it would hide them.
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    for (const Mark& m : f.marks) {
        switch (m.kind) {
            case Mark::Kind::Line:
                s += "<line" + attribute("x1", coordinate(m.x)) + attribute("y1", coordinate(m.y)) +
                     attribute("x2", coordinate(m.x2)) + attribute("y2", coordinate(m.y2)) +
                     paint(m) + closing(m, "line");
                break;
            case Mark::Kind::Box:
                // SVG allows no negative width or height, so a box whose size came out below zero
                // is written with size 0.
                s += "<rect" + attribute("x", coordinate(m.x)) + attribute("y", coordinate(m.y)) +
                     attribute("width", coordinate(std::max(0.0, m.x2))) +
                     attribute("height", coordinate(std::max(0.0, m.y2))) + paint(m) +
                     closing(m, "rect");
                break;
            case Mark::Kind::Dot:
                s += "<circle" + attribute("cx", coordinate(m.x)) +
                     attribute("cy", coordinate(m.y)) + attribute("r", coordinate(m.radius)) +
                     paint(m) + closing(m, "circle");
                break;
            case Mark::Kind::Path: {
                std::string points;
                for (const auto& [x, y] : m.points)
                    points += (points.empty() ? "" : " ") + coordinate(x) + "," + coordinate(y);
                // A polygon joins its last point to the first, a polyline stays open.
                const char* element = m.closed ? "polygon" : "polyline";
                s += std::string("<") + element + attribute("points", points) + paint(m) +
                     closing(m, element);
                break;
            }
            case Mark::Kind::Text: {
                const char* anchor = m.anchor == Anchor::Start    ? "start"
                                     : m.anchor == Anchor::Middle ? "middle"
                                                                  : "end";
                s += "<text" + attribute("x", coordinate(m.x)) + attribute("y", coordinate(m.y)) +
                     attribute("font-size", coordinate(m.size)) + attribute("text-anchor", anchor) +
                     attribute("fill", colour(m.fill));
                if (m.bold) s += attribute("font-weight", "bold");
                // The turn is made about the text's own anchor point, so the label stays where it
                // was placed.
                if (m.upright)
                    s += attribute("transform",
                                   "rotate(-90 " + coordinate(m.x) + " " + coordinate(m.y) + ")");
                if (!m.cls.empty()) s += attribute("class", markupText(m.cls));
                s += ">" + markupText(m.text) + "</text>";
                break;
            }
        }
        s += '\n';
    }
    return s + "</svg>\n";
}

std::int64_t seriesColour(std::size_t index) {
    // Okabe and Ito's eight, black last.
    static constexpr std::int64_t palette[] = {0x0072b2, 0xd55e00, 0x009e73, 0xcc79a7,
                                               0xe69f00, 0x56b4e9, 0xf0e442, 0x000000};
    // The index wraps around, so the ninth series has the colour of the first.
    return palette[index % (sizeof palette / sizeof palette[0])];
}

double tickStep(double span, int count) {
    // Written as a negation so that NaN takes this way out too, as do zero and negative spans.
    if (!(span > 0)) return 1;
    const double raw = span / count;
    // The largest power of ten not above the raw step. A span of 37 with 8 ticks gives raw 4.625
    // and power 1, so the step is 5; a span of 70 gives 8.75, above 5, and the step is 10.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

std::string number(double value, int decimals) {
    if (!std::isfinite(value)) return "n/a";
    // Whatever would round to zero is set to plain zero first, which removes the minus sign:
    // -0.004 with two decimals gives "0.00".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

int decimalsFor(double step) {
    // A step of 0.05 has a logarithm near -1.3, whose floor of -2 gives two decimals; a step of 20
    // would give -1 and is held at 0. The small addition keeps an exact power of ten from dropping
    // to the next lower floor through rounding. The step must be positive.
    return std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 8);
}

std::pair<double, double> paddedRange(double low, double high, double pad) {
    // NaN or reversed bounds, such as the untouched infinities of a search that found no value,
    // become 0 to 1 and are then padded as usual.
    if (!(low <= high)) low = 0, high = 1;
    if (!(low < high)) {
        // Equal bounds would make the axes divide by zero. A single value of 20 becomes 18 to 22,
        // and 0 becomes -0.5 to 0.5.
        const double room = std::max(0.5, std::fabs(low) * 0.1);
        return {low - room, high + room};
    }
    const double room = (high - low) * pad;
    return {low - room, high + room};
}

void drawAxes(Figure& f, const Axes& a, const std::string& xLabel, const std::string& yLabel,
              bool yTicks) {
    constexpr std::int64_t grid = 0xdddddd;
    const double dx = tickStep(a.x1 - a.x0, 8);
    const int xd = decimalsFor(dx);
    // Starts at the first multiple of the step inside the range: -0.05 to 1.05 has step 0.2 and
    // ticks from 0 to 1. The tolerance saves the last tick when the repeated additions end
    // slightly above the limit.
    for (double v = std::ceil(a.x0 / dx) * dx; v <= a.x1 + dx * 1e-9; v += dx) {
        f.line(a.x(v), a.top, a.x(v), a.bottom(), grid);
        f.text(a.x(v), a.bottom() + 18, number(v, xd), Anchor::Middle, 13);
    }
    if (yTicks) {
        const double dy = tickStep(a.y1 - a.y0, 6);
        const int yd = decimalsFor(dy);
        for (double v = std::ceil(a.y0 / dy) * dy; v <= a.y1 + dy * 1e-9; v += dy) {
            f.line(a.left, a.y(v), a.right(), a.y(v), grid);
            f.text(a.left - 6, a.y(v) + 4.5, number(v, yd), Anchor::End, 13);
        }
    }
    // The frame follows the grid so that it covers the ends of the grid lines.
    f.box(a.left, a.top, a.width, a.height, -1, 0x000000);
    f.text(a.left + a.width / 2, a.bottom() + 40, xLabel, Anchor::Middle, 14);
    if (!yLabel.empty()) {
        f.text(a.left - 58, a.top + a.height / 2, yLabel, Anchor::Middle, 14);
        // Reaches the label just added as the last mark; nothing may be drawn between the two
        // lines.
        f.marks.back().upright = true;
    }
}

void drawLegend(Figure& f, double x, double y,
                const std::vector<std::pair<std::int64_t, std::string>>& entries) {
    for (const auto& [c, label] : entries) {
        // The sample is 22 wide and sits on the text's base line, with 6 pixels before the label.
        // The advance of 48 adds 20 behind it, so a label of four letters puts the next entry 76
        // pixels on.
        f.box(x, y - 10, 22, 10, c);
        f.text(x + 28, y, label, Anchor::Start, 13);
        // About 7 pixels a letter at 13 pixels.
        x += 48 + 7.0 * static_cast<double>(label.size());
    }
}

void drawForest(Figure& f, double top, double height, const std::vector<ForestRow>& rows,
                const std::string& xLabel, double reference, const std::string& referenceLabel,
                int decimals) {
    std::size_t widest = 0;
    for (const ForestRow& r : rows) widest = std::max(widest, r.label.size());
    Axes a;
    // The left margin grows with the longest label, 232 pixels for 30 characters, within limits
    // that keep room for the plot. The 240 at the right hold the numbers, and the 52 below hold
    // the tick and axis labels.
    a.left = std::clamp(16 + 7.2 * static_cast<double>(widest), 120.0, 420.0);
    a.top = top;
    a.width = f.width - a.left - 240;
    a.height = height - 52;
    double low = INFINITY, high = -INFINITY;
    for (const ForestRow& r : rows)
        for (double v : {r.estimate, r.low, r.high})
            if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
    // The reference counts toward the range, so its line falls inside the plot area even when
    // every interval lies to one side.
    if (std::isfinite(reference)) low = std::min(low, reference), high = std::max(high, reference);
    std::tie(a.x0, a.x1) = paddedRange(low, high);
    // Half a unit beyond the first and last row gives each row an equal band with its centre on a
    // whole number: three rows span -0.5 to 2.5.
    a.y0 = -0.5;
    a.y1 = static_cast<double>(rows.size()) - 0.5;
    drawAxes(f, a, xLabel, "", false);
    if (std::isfinite(reference)) {
        f.line(a.x(reference), a.top, a.x(reference), a.bottom(), 0x555555, 1.2, true);
        if (!referenceLabel.empty())
            f.text(a.x(reference), a.top - 6, referenceLabel, Anchor::Middle, 12);
    }
    f.text(a.right() + 12, a.top - 6, "estimate [95 % interval]", Anchor::Start, 12, true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ForestRow& r = rows[i];
        // Values on the y axis grow upwards, so the index is reversed to put the first row on top.
        const double y = a.y(static_cast<double>(rows.size() - 1 - i));
        f.text(a.left - 8, y + 4.5, r.label, Anchor::End, 13);
        std::string numbers = number(r.estimate, decimals);
        // A bar needs both ends. Without them the row says so, unless it has a note, which then
        // takes that place.
        if (std::isfinite(r.low) && std::isfinite(r.high)) {
            f.line(a.x(r.low), y, a.x(r.high), y, r.colour, 2.5);
            f.line(a.x(r.low), y - 6, a.x(r.low), y + 6, r.colour, 2);
            f.line(a.x(r.high), y - 6, a.x(r.high), y + 6, r.colour, 2);
            numbers += "  [" + number(r.low, decimals) + ", " + number(r.high, decimals) + "]";
        } else if (r.note.empty()) {
            numbers += "  (no interval)";
        }
        if (!r.note.empty()) numbers += "  " + r.note;
        // Drawn after the bar so that the dot lies over it; an estimate that is not finite has no
        // dot and reads "n/a" at the right.
        if (std::isfinite(r.estimate)) f.dot(a.x(r.estimate), y, 5, r.colour);
        f.text(a.right() + 12, y + 4.5, numbers, Anchor::Start, 13);
    }
}

}  // namespace cli::report
