#pragma once
// The picture of a search: the estimate at each iteration and the best so far against the
// games used, with the validation of the result and of the start marked at the end; and
// the learning curve of a training run, drawn with the same axes and marks. Drawn
// with Qt's painter onto an image, without a display; the only unit of tessarix-batch that
// links Qt, and this header shows none of it.

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/tuner.h"
#include "experiment/value_training.h"

namespace cli {

struct PlotLabels {
    std::string title;  // e.g. the method and the field
};

// Writes the PNG whole or not at all; false when it cannot be written.
bool writeTunePlot(const std::string& path, const experiment::TuneResult& result,
                   std::int32_t blockSize, const PlotLabels& labels);

// The learning curve of a training run: points per game against games trained, each with
// its interval, and `even`, what an equal player scores. Whole or not at all.
using CurvePoint = experiment::CurvePoint;
bool writeCurvePlot(const std::string& path, const std::vector<CurvePoint>& curve, double even,
                    const PlotLabels& labels);

}  // namespace cli
