#pragma once
// A subcommand of tessarix-batch: declares its options, checks them into a plan before
// anything is played, and carries the plan out through the context. The registry
// (command_registry.h) lists every command; the context (context.h) holds what all of
// them share. The runner itself lives in the experiment library and takes the context's
// stop flag; a command only parses, calls and prints.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/context/shared_options.h"

namespace cli {

class Context;

class Command {
public:
    virtual ~Command() = default;

    virtual std::string name() const = 0;
    // One line or two for the program's help, and the head of the command's own help.
    virtual std::string summary() const = 0;
    // The defaults of the shared options for this command.
    virtual SharedDefaults sharedDefaults() const { return {}; }
    // The command's own options; the shared ones are declared on `app` already.
    virtual void declare(CLI::App& app) = 0;
    // Checks the options into a plan, given the shared values; registers every file to be
    // written or read with context.outputs(). Throws BadInput; nothing is played or
    // written yet.
    virtual void prepare(Context& context) = 0;
    // Plays, prints and writes; returns the exit status (context.finish() gives it).
    virtual int execute(Context& context) = 0;
    // What execute() would do, for --dry-run: lines saying the games, blocks, tables and
    // what else the plan holds (the program adds the seed, the workers and the files).
    virtual std::string plan(const Context&) const { return {}; }
    // Whether the command's work can be shared among the processes of an MPI job; one
    // that cannot is refused when started as one.
    virtual bool sharedAcrossJob() const { return true; }
    // Whether the command will draw a chart (the program then starts the drawing).
    virtual bool drawsCharts() const { return false; }
    // Whether the command plays games; a dry run tells the threads and the time only then.
    virtual bool playsGames() const { return true; }
};

// Each command registers itself from its own file with a constant at namespace scope, so a
// new command is one new file: nothing else names it.
//
//   namespace { const bool registered = cli::registerCommand(
//       50, [] { return std::unique_ptr<Command>(new TrainCommand); }); }
//
// `place` orders the commands in the help and the unknown-subcommand list (run first: the
// options alone mean it). The commands room is linked whole into the program (see
// cli/CMakeLists.txt), since a linker takes from a static library only the files something
// refers to. Two commands of one name or place are a mistake of the program, reported and
// ended at start-up.
bool registerCommand(int place, std::unique_ptr<Command> (*make)());

// A fresh instance of every registered command, in their places' order.
std::vector<std::unique_ptr<Command>> registeredCommands();

}  // namespace cli
