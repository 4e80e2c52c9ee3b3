#pragma once
// The picture of a search as a chart: the estimate at each iteration and the best so far
// against the games used, with the validation of the result and of the start marked at
// the end.

#include <cstdint>
#include <string>

#include "cli/chart.h"
#include "experiment/tuner.h"

namespace cli {

Chart tuneChart(const experiment::TuneResult& result, std::int32_t blockSize,
                const std::string& title);

}  // namespace cli
