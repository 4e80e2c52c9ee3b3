/*
 * Turns the results of a tuning search and of a training run into Chart values. Both builders
 * collect points into labelled series through the same two helpers, so curves and validation marks
 * share their styling and the layout of their intervals. The search chart sets the validation
 * beside its curves, and the training chart adds a level line to compare with.
 */
#include "cli/reports/tune_plot.h"

#include "experiment/runs/paired_blocks.h"

namespace cli {

namespace {

constexpr std::uint32_t kEstimate = 0x7896D2, kBest = 0xC82828, kTuned = 0x148C3C,
                        kStart = 0x6E6E6E;

// By default a series is either a line or loose marks; curveChart turns the marks on afterwards to
// have both.
ChartSeries series(const std::string& label, std::uint32_t colour, bool line = true) {
    ChartSeries s;
    s.label = label;
    s.colour = colour;
    s.line = line;
    s.marks = !line;
    return s;
}

ChartPoint mark(double x, const experiment::Interval& i) { return {x, i.estimate, i.low, i.high}; }

}  // namespace

Chart tuneChart(const experiment::TuneResult& r, const experiment::RunConfig& field,
                const std::string& title) {
    Chart chart;
    chart.title = title;
    chart.xLabel = "games played by the search";
    chart.yLabel = "points per game";
    chart.xPadRight = 0.08;  // room for the validation marks
    ChartSeries estimate = series("estimate at each iteration", kEstimate);
    ChartSeries best = series("best so far", kBest);
    best.steps = true;  // the best so far holds until it is beaten
    best.width = 2;
    for (const experiment::TraceRow& row : r.trace) {
        const double x = static_cast<double>(row.games);
        estimate.points.push_back({x, row.estimate});
        best.points.push_back({x, row.best});
    }
    chart.series = {estimate, best};
    const experiment::Interval tuned = experiment::meanOfA(r.validation, field);
    const experiment::Interval start = experiment::meanOfB(r.validation, field);
    const experiment::Interval diff = experiment::meanDifference(r.validation, field);
    // The marks stand past the end of the curves and apart from each other, so their intervals are
    // not drawn on one another: after 100 000 games x is 104 000 and gap 1 000, which puts start
    // at 103 000 and tuned at 105 000.
    const double x = static_cast<double>(r.gamesUsed) * 1.04, gap = r.gamesUsed * 0.01;
    ChartSeries tunedMark = series("tuned, validated", kTuned, false);
    ChartSeries startMark = series("start, validated", kStart, false);
    // A NaN estimate gives no point, though its empty series still joins the chart.
    if (!std::isnan(tuned.estimate)) tunedMark.points.push_back(mark(x + gap, tuned));
    if (!std::isnan(start.estimate)) startMark.points.push_back(mark(x - gap, start));
    chart.series.push_back(tunedMark);
    chart.series.push_back(startMark);
    chart.note = "validation (95 % CI)";
    if (!std::isnan(diff.low))
        chart.note += ": tuned - start " + chartNumber(diff.estimate, 4) + " [" +
                      chartNumber(diff.low, 4) + ", " + chartNumber(diff.high, 4) + "]";
    return chart;
}

Chart curveChart(const std::vector<experiment::CurvePoint>& curve, double even,
                 const std::string& title) {
    Chart chart;
    chart.title = title;
    chart.xLabel = "games trained";
    chart.yLabel = "points per game";
    ChartSeries measured = series("against the curve field, 95 % CI", kTuned);
    measured.marks = true;
    double last = 0;
    for (const experiment::CurvePoint& p : curve) {
        measured.points.push_back(mark(static_cast<double>(p.games), p.points));
        last = std::max(last, static_cast<double>(p.games));
    }
    ChartSeries equal = series("an equal player", kStart);
    // With an empty curve, or one measured only at 0 games, last is 0; the floor of 1 still gives
    // this line a length.
    equal.points = {{0, even}, {std::max(1.0, last), even}};
    chart.series = {measured, equal};
    return chart;
}

}  // namespace cli
