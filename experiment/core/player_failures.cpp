/*
 * Counts failures across threads and, once they pass the limit, keeps one line saying why and
 * raises the stop.
 */
#include "experiment/core/player_failures.h"

#include <atomic>
#include <mutex>

#include "experiment/core/stop_signals.h"

namespace experiment {

namespace {

std::atomic<std::int64_t> limit{kDefaultMaxFailures};
std::atomic<std::int64_t> counted{0};
std::mutex stopMutex;
std::optional<std::string> stopLine;

}  // namespace

void setFailureLimit(std::int64_t failures) { limit.store(failures); }

void countFailure(const std::string& line) {
    // fetch_add returns the count before this failure, hence the + 1: a limit of 10 lets ten pass
    // and the eleventh stops.
    if (counted.fetch_add(1) + 1 <= limit.load()) return;
    {
        const std::lock_guard lock(stopMutex);
        if (!stopLine)
            stopLine = "stopped after " + std::to_string(counted.load()) +
                       " failures of players (--max-failures " + std::to_string(limit.load()) +
                       "), the last: " + line;
    }
    // Called after the line is stored, so whoever sees this stop finds it.
    noteStop(0);
}

std::optional<std::string> failureStop() {
    const std::lock_guard lock(stopMutex);
    return stopLine;
}

std::int64_t failuresCounted() { return counted.load(); }

}  // namespace experiment
