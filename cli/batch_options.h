#pragma once
// The command line of tessarix-batch. A batch run is the subcommand "run"; the same
// options without a subcommand mean a batch run too, so the short form stays short and
// further subcommands have room beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/run_config.h"

namespace cli {

// A batch run as the command line (and a settings file) asks for it.
struct BatchRequest {
    experiment::RunConfig config;  // blocks already rounded up to whole blocks
    std::int64_t gamesAsked = 0;   // before rounding up
    bool seedDrawn = false;        // no --seed: config.seed was drawn
    std::int32_t threads = 1;
    bool quiet = false;
    bool progress = false;  // the progress line even when standard error is no terminal
    std::string jsonPath, csvPath, perGamePath, logPath;
    std::vector<std::string> titleLines;  // from the settings file, for the log
    std::string commandLine;              // as typed, for the JSON file
};

// Either a request to run, or the end of the program with this text and status
// (--help: the help on standard output and 0; bad input: one line on standard error
// and 2). Output paths are checked here, before anything is played.
struct ParsedCommand {
    bool run = false;
    BatchRequest request;
    int exitStatus = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

ParsedCommand parseCommandLine(int argc, const char* const* argv);

// Why `path` cannot be written (no such folder, a folder in its place, no write
// permission), or empty when it can; nothing is created.
std::string unwritableReason(const std::string& path);

}  // namespace cli
