#pragma once
// The figures of the report page, made from what the commands wrote: every strategy's
// points per game and the paired differences (a run, a tune's validation), the seats of
// rotated runs, the game lengths of per-game files, a tournament's ratings and
// likelihoods of superiority, a match's difference as its games accumulate, learning
// curves, where hits happen on the board, and one game told move by move. Each figure
// shows intervals wherever it shows an estimate, and its caption says what was played
// and how to read it. BadInput names the file of a field that is missing or wrong.

#include <string>
#include <vector>

#include "cli/reports/report_figure.h"
#include "cli/reports/report_inputs.h"

namespace cli::report {

struct PageItem {
    Figure figure;
    // HTML after the figure (a game's move list and its controls); empty for most.
    std::string html;
    // The steps of a game as the page's script reads them: JSON text, or empty.
    std::string steps;
};

std::vector<PageItem> buildFigures(const Inputs& inputs);

}  // namespace cli::report
