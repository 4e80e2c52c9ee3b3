#pragma once
// The picture of a search: the estimate at each iteration and the best so far against the
// games used, with the validation of the result and of the start marked at the end. Drawn
// with Qt's painter onto an image, without a display; the only unit of tessarix-batch that
// links Qt, and this header shows none of it.

#include <cstdint>
#include <string>

#include "experiment/tuner.h"

namespace cli {

struct PlotLabels {
    std::string title;  // e.g. the method and the field
};

// Writes the PNG whole or not at all; false when it cannot be written.
bool writeTunePlot(const std::string& path, const experiment::TuneResult& result,
                   std::int32_t blockSize, const PlotLabels& labels);

}  // namespace cli
