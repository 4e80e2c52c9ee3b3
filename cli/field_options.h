#pragma once
// The options that tune and match share: the table a strategy is tried at (players,
// opponents, scoring, rotation, round limit) and how the games are played (seed, threads).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "experiment/run_config.h"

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

}  // namespace cli
