#pragma once
// The file of one game told step by step (run --record-game): the JSON head of the
// run's files, then
//
//   "game": {"players": N, "seed": S, "game_index": G, "track_length": L, "figures": F,
//            "strategies": [...], "strategy_numbers": [...], "start": "<position>",
//            "steps": [...], "rounds": R, "cut": false, "failed": false, "points": [...]}
//
// The README's part on `run` gives every field.

#include <string>

#include "cli/reports/batch_report.h"
#include "experiment/runs/game_recording.h"

namespace cli {

std::string gameRecordJson(const BatchRequest& request, const experiment::RecordedGame& game,
                           double seconds);

}  // namespace cli
