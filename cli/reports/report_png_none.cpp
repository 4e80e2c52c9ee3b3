// The report's figures in a build without charts (TESSARIX_CHARTS=OFF): the page keeps its
// SVG figures, and no PNG is drawn.

#include "cli/reports/report_figure.h"

namespace cli::report {

bool pngAvailable() { return false; }

storage::WriteOutcome writeFigurePng(const std::string&, const Figure&) {
    return {"this build draws no PNG images"};
}

}  // namespace cli::report
