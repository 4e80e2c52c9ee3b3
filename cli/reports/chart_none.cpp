// The chart unit of a build without charts (TESSARIX_CHARTS=OFF): nothing is drawn.

#include "cli/reports/chart.h"

namespace cli {

struct ChartSession::Impl {};
ChartSession::ChartSession() = default;
ChartSession::~ChartSession() = default;

bool chartsAvailable() { return false; }

storage::WriteOutcome writeChartPng(const std::string&, const Chart&) {
    return {"this build draws no charts"};
}

}  // namespace cli
