#pragma once
// The picture of a search as a chart: the estimate at each iteration and the best so far
// against the games used, with the validation of the result and of the start marked at
// the end.

#include <cstdint>
#include <string>

#include "cli/reports/chart.h"
#include "experiment/optimise/tuner.h"
#include "experiment/training/value_training.h"

namespace cli {

Chart tuneChart(const experiment::TuneResult& result, const experiment::RunConfig& field,
                const std::string& title);

// The learning curve of a training run: points per game against games trained, each with
// its interval, and `even`, what an equal player scores.
Chart curveChart(const std::vector<experiment::CurvePoint>& curve, double even,
                 const std::string& title);

}  // namespace cli
