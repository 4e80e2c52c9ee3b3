#pragma once
// The subcommands of tessarix-batch and the one way every command line is read: the
// first word names the command (none, or an option first, means `run`), the shared
// options are declared once for all of them, every file is checked before the first
// game, and bad input ends with one line naming the option and exit status 2. Running
// a command goes through one exception boundary.

#include <memory>
#include <string>
#include <vector>

#include "cli/context/command.h"
#include "cli/context/context.h"
#include "experiment/runs/block_player.h"

namespace cli {

// Every subcommand, in the order the help lists them: each registers itself from its own
// file in cli/commands (see cli/context/command.h).
std::vector<std::unique_ptr<Command>> makeCommands();

// A command line read and checked: either a command ready to run, or the end of the
// program with this text and status (--help and --version: text on standard output and
// 0; bad input: one line on standard error and 2).
struct Invocation {
    std::unique_ptr<Command> command;
    std::unique_ptr<Context> context;
    bool ready = false;
    int status = 0;
    std::string out, err;
};

Invocation parseInvocation(int argc, const char* const* argv);

// Runs a ready invocation's command, its games played by `player`, inside the exception
// boundary: an error no command caught becomes one line and exit status 1.
int execute(Invocation& invocation, experiment::BlockPlayer& player);

// parseInvocation and execute, the texts printed: the whole program.
int runProgram(int argc, const char* const* argv, experiment::BlockPlayer& player);

// The line every --help ends with.
extern const char* const kExitStatuses;

}  // namespace cli
