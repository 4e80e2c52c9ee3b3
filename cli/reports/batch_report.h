#pragma once
// What a batch run shows and writes: the table on standard output, the summary as CSV,
// the whole result as JSON, one CSV line per game, and a block of the results log.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/reports/report_json.h"
#include "experiment/core/run_config.h"
#include "experiment/runs/block_runner.h"

namespace cli {

// A batch run as the command line (and a settings file) asks for it.
struct BatchRequest {
    experiment::RunConfig config;  // blocks already rounded up to whole blocks
    std::int64_t gamesAsked = 0;   // before rounding up
    bool seedDrawn = false;        // no --seed: config.seed was drawn
    std::int32_t threads = 0;      // of each process; 0: its own cores
    std::string csvPath, perGamePath, logPath, jsonPath;
    std::string checkpointPath;            // where the run's state goes (empty: none)
    std::vector<std::string> titleLines;   // from the settings file, for the log
    std::vector<std::string> commandLine;  // the arguments as given, for the JSON file
};

struct RunReport {
    const BatchRequest* request = nullptr;
    experiment::RangeResult result;           // of blocks [0, blocks)
    bool partial = false;                     // stopped before every game was played
    std::string workers;                      // who played, e.g. "2 threads"
    std::int32_t processes = 1, threads = 1;  // threads of each process
    double seconds = 0;                       // playing time
    std::int64_t gamesThisRun = 0;            // played in `seconds` (a resumed run's are fewer)
    double startTime = 0, endTime = 0;        // local date-times, days since 30 Dec 1899
};

// The "config" of the run's JSON head, which its other files share.
Json runConfigJson(const BatchRequest& request);

std::string summaryTable(const RunReport& report);
std::string summaryCsv(const RunReport& report);
std::string resultJson(const RunReport& report);
// The per-game file: its head line, and the lines of `games` (game `firstGame` of the run
// first; games not played are left out).
std::string perGameHead(std::int32_t players);
std::string perGameLines(const experiment::RunConfig& config, std::int64_t firstGame,
                         const std::vector<experiment::GameRecord>& games);
// Whether a whole line of a per-game file is one of this run's: its game's seed is the
// one the run gives that game.
bool perGameLineBelongs(const experiment::RunConfig& config, std::string_view line);
// The run as one series of the window's log: the strategies as players, each with its
// points over all games counted; empty when no game was counted.
std::string resultsLogBlock(const RunReport& report);

}  // namespace cli
