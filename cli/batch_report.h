#pragma once
// What a batch run shows and writes: the table on standard output, the summary as CSV,
// the whole result as JSON, one CSV line per game, and a block of the results log.

#include <cstdint>
#include <string>

#include "cli/batch_options.h"
#include "experiment/block_runner.h"

namespace cli {

struct RunReport {
    const BatchRequest* request = nullptr;
    experiment::RangeResult result;     // of blocks [0, blocks)
    bool partial = false;               // stopped before every game was played
    std::int32_t processes = 1;         // of a job, each on request->threads threads
    double seconds = 0;                 // playing time
    double startTime = 0, endTime = 0;  // local date-times, days since 30 Dec 1899
};

// Who played: "2 threads", "1 thread", "3 processes of 2 threads each".
std::string workersText(std::int32_t processes, std::int32_t threads);

std::string summaryTable(const RunReport& report);
std::string summaryCsv(const RunReport& report);
std::string resultJson(const RunReport& report);
// Needs the games kept (PlayOptions::keepGames); games not played are left out.
std::string perGameCsv(const RunReport& report);
// The run as one series of the window's log: the strategies as players, each with its
// points over all games counted; empty when no game was counted.
std::string resultsLogBlock(const RunReport& report);

}  // namespace cli
