#pragma once
// The report as one HTML page that needs nothing else: its styles inline, its figures as
// inline SVG, the step-through of a game as the only script, inline too; it fetches
// nothing (no fonts, no scripts, no images from anywhere), so it opens offline in any
// browser. Each figure links its PNG beside the page.

#include <string>
#include <vector>

#include "cli/reports/report_figures.h"

namespace cli::report {

struct PageSource {
    std::string path, kind;  // a file read and what it held
    bool partial = false;
};

// `pngs`: whether each figure's PNG (id.png) lies beside the page.
std::string pageHtml(const std::vector<PageItem>& items, const std::vector<PageSource>& sources,
                     const std::string& commandLine, bool pngs);

}  // namespace cli::report
