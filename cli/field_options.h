#pragma once
// The options that tune and match share: the table a strategy is tried at (players,
// opponents, scoring, rotation, round limit) and how the games are played (seed, threads).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "experiment/run_config.h"
#include "experiment/statistics.h"

namespace cli {

struct FieldOptions {
    std::string players, seed, threads, maxRounds, scoring;
    std::vector<std::string> opponents;
    bool noRotate = false, quiet = false;
};

// Adds the options; `role` names the strategy under test in the help ("tuned").
void addFieldOptions(CLI::App& app, FieldOptions& o, const std::string& role);

struct Field {
    experiment::RunConfig config;  // strategies[0] under test (random until set), blocks 1
    bool seedDrawn = false;
    std::int32_t threads = 1;
};

// The field the options ask for; throws BadInput.
Field buildField(const FieldOptions& o);

// Parses the subcommand's line and lets `build` check it. Nothing when the run goes on;
// else the exit status, after the help on standard output (0) or one line naming the bad
// option on standard error (2).
std::optional<int> parseSubcommand(CLI::App& app, int argc, const char* const* argv,
                                   const std::function<void()>& build);

// "2.7864  [2.7842, 2.7886]", with signs for a difference.
std::string intervalText(const experiment::Interval& i, bool sign);

}  // namespace cli
