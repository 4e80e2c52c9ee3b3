#pragma once
// The figures of the report page, drawn once as a list of marks (lines, boxes, dots,
// paths and text in pixels of a fixed canvas) and written from that one list as SVG text
// for the page and as a PNG for papers, so the two never differ. The plot helpers below
// lay out what every figure shares: axes with round ticks and their labels, a legend, a
// forest of estimates with their intervals, a line with its interval band.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "storage/atomic_file.h"

namespace cli::report {

enum class Anchor { Start, Middle, End };

struct Mark {
    enum class Kind { Line, Box, Dot, Path, Text };
    Kind kind = Kind::Line;
    double x = 0, y = 0;    // line: from; box: top left; dot: centre; text: its base line
    double x2 = 0, y2 = 0;  // line: to; box: width and height
    double radius = 0;      // dot
    std::vector<std::pair<double, double>> points;  // path
    bool closed = false;                            // path: a filled outline
    std::int64_t stroke = 0x000000;                 // 0xRRGGBB, -1 none
    std::int64_t fill = -1;                         // 0xRRGGBB, -1 none
    double width = 1, opacity = 1;
    bool dashed = false;
    std::string text;
    double size = 13;  // text: pixels
    Anchor anchor = Anchor::Start;
    bool bold = false, upright = false;  // upright: turned to read bottom to top
    std::string cls;                     // an SVG class, for the page's step-through
    std::string tip;                     // shown on hovering in the page
};

struct Figure {
    std::string id;       // the element's id in the page and the PNG's file name
    std::string heading;  // above the figure in the page
    std::string caption;  // what was played and how to read it
    int width = 960, height = 540;
    std::vector<Mark> marks;

    void line(double x1, double y1, double x2, double y2, std::int64_t colour = 0, double w = 1,
              bool dashed = false);
    void box(double x, double y, double w, double h, std::int64_t fill, std::int64_t stroke = -1,
             double opacity = 1);
    void dot(double x, double y, double radius, std::int64_t fill, std::int64_t stroke = -1);
    void text(double x, double y, std::string text, Anchor anchor = Anchor::Start, double size = 13,
              bool bold = false);
    void path(std::vector<std::pair<double, double>> points, std::int64_t stroke, double w = 1.5);
    void band(std::vector<std::pair<double, double>> outline, std::int64_t fill, double opacity);
};

// A standalone, well-formed SVG document of the figure (no script, no outside reference).
std::string svgText(const Figure& figure);
// The PNG of the same marks; whole or not at all. A build without charts says so.
storage::WriteOutcome writeFigurePng(const std::string& path, const Figure& figure);
bool pngAvailable();

// Text as it stands in XML and HTML: & < > " as entities, control characters as blanks.
std::string markupText(const std::string& text);

// A palette that stays apart for readers with the common colour blindnesses.
std::int64_t seriesColour(std::size_t index);

// Round tick steps (1, 2 or 5 times a power of ten) giving about `count` ticks.
double tickStep(double span, int count);
// `value` with `decimals` digits, in the C locale's form, "-0" never.
std::string number(double value, int decimals);
// Decimals that tell ticks `step` apart.
int decimalsFor(double step);

// A plot area on the canvas and the ranges it shows.
struct Axes {
    double left = 0, top = 0, width = 0, height = 0;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    double x(double value) const { return left + (value - x0) / (x1 - x0) * width; }
    double y(double value) const { return top + height - (value - y0) / (y1 - y0) * height; }
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// A range padded by `pad` of its span on both sides; a point gets room around it.
std::pair<double, double> paddedRange(double low, double high, double pad = 0.05);

// The frame, grid, numbered ticks and labels of `axes`; `yTicks` false leaves the y axis
// to the caller (rows with names).
void drawAxes(Figure& figure, const Axes& axes, const std::string& xLabel,
              const std::string& yLabel, bool yTicks = true);

// A legend row above the plot area: a sample of each colour and its label.
void drawLegend(Figure& figure, double x, double y,
                const std::vector<std::pair<std::int64_t, std::string>>& entries);

// One row of a forest plot.
struct ForestRow {
    std::string label;
    double estimate = NAN, low = NAN, high = NAN;  // an interval that cannot be given: NAN
    std::int64_t colour = 0x1f4e79;
    std::string note;  // right of the interval, e.g. "anchor"
};

// Rows top to bottom in the panel at `top` of `height`, their labels at the left, the
// estimate as a dot and its interval as a bar, a dashed line at `reference` (NAN: none),
// each row's numbers at the right.
void drawForest(Figure& figure, double top, double height, const std::vector<ForestRow>& rows,
                const std::string& xLabel, double reference, const std::string& referenceLabel,
                int decimals);

}  // namespace cli::report
