#pragma once
// The field a strategy is tried in, for the commands that test one strategy (tune,
// match): the shared options' table, and the opponents in seats 2..N.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/context/shared_options.h"
#include "experiment/core/run_config.h"
#include "experiment/stats/statistics.h"

namespace cli {

// Adds --opponent to `app`.
void declareOpponents(CLI::App& app, std::vector<std::string>& opponents);

// strategies[0] under test (random until set), the opponents after it, blocks 1; throws
// BadInput.
experiment::RunConfig buildField(const Shared& shared, const std::vector<std::string>& opponents);

class Context;

// Warns once for each learned model among `strategies` (net:FILE, and search or chance on
// one) that was trained for other player counts than the `players` at its table: it plays
// there all the same, likely below its strength.
void warnAboutModels(Context& context, const std::vector<experiment::Strategy>& strategies,
                     std::int32_t players);

// The warning that every block so far had a game cut at the round limit.
std::string allCutWarning(std::int64_t blocks, std::int64_t maxRounds, std::int32_t players);

// "2.7864  [2.7842, 2.7886]", with signs for a difference; "n/a" where a number is not
// known (an interval from a single block).
std::string intervalText(const experiment::Interval& i, bool sign);

}  // namespace cli
