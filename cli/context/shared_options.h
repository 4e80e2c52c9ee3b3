#pragma once
// The options every subcommand shares, declared once: the table (players, scoring,
// rotation, round limit), how the games are played (seed, threads), what is shown
// (quiet, progress) and the JSON result. A subcommand gives its defaults; the help of
// each says them.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "experiment/core/player_failures.h"
#include "experiment/core/run_config.h"

namespace cli {

// The largest number of games any option takes.
inline constexpr std::int64_t kMaxGames = std::int64_t{1} << 50;

struct SharedDefaults {
    std::int32_t players = 4;
    bool rotate = true;
    std::string playersNote;  // e.g. ", or the settings file's"
    // The shared options a command offers besides players, seed, threads, the round limit,
    // quiet and progress: scoring, the choice of seat rotation, a JSON result.
    bool scoring = true, rotation = true, json = true;
    // Whether --rotate and --no-rotate are listed in the help (a command that always
    // rotates takes them, to refuse --no-rotate with its reason).
    bool rotationInHelp = true;
    std::int64_t maxRounds = experiment::kDefaultMaxRounds;
    // What a cut game means to the command, in its help.
    std::string cutNote = "a block\nwith a cut game is left out of the statistics";
};

// The raw values, as CLI11 sorts them out.
struct SharedOptions {
    std::string players, seed, threads, maxRounds, scoring, json, maxFailures;
    bool rotate = false, noRotate = false, quiet = false, progress = false;
};

void declareSharedOptions(CLI::App& app, SharedOptions& o, const SharedDefaults& defaults);

// The checked values; nothing for what was not given.
struct Shared {
    std::optional<std::int32_t> players;
    std::optional<bool> placement;
    bool rotate = true;
    std::optional<std::int64_t> maxRounds;
    std::uint64_t seed = 0;
    bool seedDrawn = false;
    // Threads of each process; 0: every core this process may use (each process of a
    // job its own).
    std::int32_t threads = 0;
    bool quiet = false, progress = false;
    std::string jsonPath;
    // Failures of external players (ext:) allowed before the run stops.
    std::int64_t maxFailures = experiment::kDefaultMaxFailures;
};

// "seed 42", with how to replay it when it was drawn.
std::string seedText(const Shared& shared, std::uint64_t seed);

// Throws BadInput naming the option.
Shared buildShared(const SharedOptions& o, const SharedDefaults& defaults);

}  // namespace cli
