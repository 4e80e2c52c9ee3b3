#pragma once
// Failures of players that are programs of their own, counted for the whole process
// against the run's limit (--max-failures). A failed game is left out of the results by
// the runner; past the limit the run stops as after a stop signal, keeping the results
// of the games completed, and ends with exit status 1 and the last failure's line.

#include <cstdint>
#include <optional>
#include <string>

namespace experiment {

inline constexpr std::int64_t kDefaultMaxFailures = 10;

// The failures allowed before the run stops; 0 stops at the first.
void setFailureLimit(std::int64_t failures);
// Counts one failure, described by `line`; past the limit it stops the run (see
// stopRequested()). Safe from any thread.
void countFailure(const std::string& line);
// The line of the failure that stopped the run, once one has.
std::optional<std::string> failureStop();
// Failures counted so far in this process.
std::int64_t failuresCounted();

}  // namespace experiment
