#pragma once
// A small chart as PNG: series of lines and points with error bars, axes with round
// ticks, a title, axis labels and a legend. The tune plot uses it, and any command that
// draws (ratings with intervals, learning curves) does the same. Numbers are written in
// the C locale whatever the user's locale says. Drawing needs a ChartSession, which the
// program starts once, before it draws; a build without charts (TESSARIX_CHARTS=OFF)
// draws nothing and says so.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "storage/atomic_file.h"

namespace cli {

struct ChartPoint {
    double x = 0, y = 0;
    double low = NAN, high = NAN;  // an error bar when both are numbers
};

struct ChartSeries {
    std::string label;         // in the legend; none when empty
    std::uint32_t colour = 0;  // 0xRRGGBB
    bool line = true;          // joined by a line
    bool steps = false;        // the line holds each value until the next x
    bool marks = false;        // a dot at every point
    double width = 1;          // of the line
    bool barsAlongX = false;   // the error bars span low..high in x at the point's y
    std::vector<ChartPoint> points;
};

struct Chart {
    std::string title, xLabel, yLabel;
    std::string note;  // one line above the plot area, on the right
    std::vector<ChartSeries> series;
    // Labels at given x instead of numbers (e.g. names of entries); numbers when empty.
    std::vector<std::pair<double, std::string>> xTicks;
    double xPadRight = 0;  // extra room on the right, as a share of the x range
    // Labels at given y instead of numbers (rows, such as entries listed top to bottom);
    // the plot area leaves room on the left for the widest.
    std::vector<std::pair<double, std::string>> yTicks;
    // The x range shown when both are numbers (what lies outside is cut off), else that
    // of the values.
    double xFrom = NAN, xTo = NAN;
    int height = 0;  // of the image in pixels; 0: the usual 600
};

// Whether this build draws charts.
bool chartsAvailable();

// What drawing needs (fonts, the image plugins), without a display; the program holds
// one while it may draw. The user's locale stays out of every number printed after it.
class ChartSession {
public:
    ChartSession();
    ~ChartSession();
    ChartSession(const ChartSession&) = delete;
    ChartSession& operator=(const ChartSession&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes the PNG whole or not at all; says why not when it cannot be drawn or written.
storage::WriteOutcome writeChartPng(const std::string& path, const Chart& chart);

// The C locale's form of a number with `decimals` digits after the point.
std::string chartNumber(double value, int decimals);

}  // namespace cli
