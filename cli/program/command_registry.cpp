#include "cli/program/command_registry.h"

#include <cstdio>
#include <new>
#include <string_view>

#include "cli/commands/match_command.h"
#include "cli/commands/run_command.h"
#include "cli/commands/tournament_command.h"
#include "cli/commands/train_command.h"
#include "cli/commands/tune_command.h"
#include "cli/context/option_values.h"
#include "cli/reports/chart.h"
#include "experiment/tune/tune_checkpoint.h"

namespace cli {

const char* const kExitStatuses =
    "Exit status: 0 done; 1 an output could not be written, or an error; 2 bad input\n"
    "(nothing played or written); 130 stopped by Ctrl-C (SIGINT), 143 stopped by a\n"
    "termination request (SIGTERM): the games completed are reported and written, marked\n"
    "partial. A second Ctrl-C ends the program at once.";

std::vector<std::unique_ptr<Command>> makeCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(makeRunCommand());
    commands.push_back(makeTuneCommand());
    commands.push_back(makeMatchCommand());
    commands.push_back(makeTournamentCommand());
    commands.push_back(makeTrainCommand());
    return commands;
}

namespace {

std::string commandList(const std::vector<std::unique_ptr<Command>>& commands) {
    std::string list = "Subcommands (tessarix-batch SUBCOMMAND --help for each):\n";
    for (const auto& c : commands) {
        std::string summary = c->summary();
        summary = summary.substr(0, summary.find('\n'));
        list += "  " + c->name() +
                std::string(c->name().size() < 12 ? 12 - c->name().size() : 1, ' ') + summary +
                "\n";
    }
    return list + "Options without a subcommand mean 'run'.";
}

// An option for a file given as an empty word ("--csv ''") would write nothing silently.
void refuseEmptyFiles(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_type_name() != "FILE" || option->count() == 0) continue;
        for (const std::string& value : option->results())
            if (value.empty())
                throw BadInput(option->get_name() + ": an empty path; allowed: a file name");
    }
}

}  // namespace

Invocation parseInvocation(int argc, const char* const* argv) {
    Invocation result;
    std::vector<std::unique_ptr<Command>> commands = makeCommands();
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--version" || first == "-V") {
        result.out = "tessarix-batch " TESSARIX_BATCH_VERSION "\n";
        return result;
    }
    std::size_t chosen = 0;  // run
    bool named = false;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (first == commands[i]->name()) chosen = i, named = true;
    if (!named && argc > 1 && !first.starts_with("-")) {
        result.status = 2;
        result.err = "tessarix-batch: '" + std::string(first) + "' is no subcommand; allowed: " +
                     [&] {
                         std::string names;
                         for (const auto& c : commands)
                             names += (names.empty() ? "" : ", ") + c->name();
                         return names;
                     }() +
                     " (see --help)\n";
        return result;
    }
    Command& command = *commands[chosen];
    const std::string programName = named ? "tessarix-batch " + command.name() : "tessarix-batch";
    CLI::App app{"tessarix-batch " TESSARIX_BATCH_VERSION " " + command.name() + ": " +
                     command.summary() + (named ? "" : "\n\n" + commandList(commands)),
                 programName};
    app.get_formatter()->column_width(34);
    app.set_version_flag("-V,--version", "tessarix-batch " TESSARIX_BATCH_VERSION);
    SharedOptions raw;
    const SharedDefaults defaults = command.sharedDefaults();
    declareSharedOptions(app, raw, defaults);
    command.declare(app);
    app.footer(app.get_footer() + (app.get_footer().empty() ? "" : "\n\n") + kExitStatuses);
    try {
        if (named)
            app.parse(argc - 1, argv + 1);
        else
            app.parse(argc, argv);
        refuseEmptyFiles(app);
        result.context = std::make_unique<Context>(buildShared(raw, defaults),
                                                   std::vector<std::string>(argv, argv + argc));
        if (!result.context->shared().jsonPath.empty())
            result.context->outputs().addOutput("--json", result.context->shared().jsonPath,
                                                OutputKind::Whole);
        command.prepare(*result.context);
        result.ready = true;
        result.command = std::move(commands[chosen]);
    } catch (const CLI::CallForHelp&) {
        result.out = app.help();
        result.context.reset();
    } catch (const CLI::CallForVersion&) {
        result.out = "tessarix-batch " TESSARIX_BATCH_VERSION "\n";
        result.context.reset();
    } catch (const CLI::ParseError& e) {
        result.status = 2;
        result.err = programName + ": " + e.what() + " (see --help)\n";
        result.context.reset();
    } catch (const BadInput& e) {
        result.status = 2;
        result.err = programName + ": " + e.what() + "\n";
        result.context.reset();
    }
    return result;
}

int execute(Invocation& invocation, experiment::BlockPlayer& player) {
    Context& context = *invocation.context;
    context.attach(player);
    // Every process would do the same work and write the same files.
    if (!invocation.command->sharedAcrossJob() && player.processes() > 1) {
        context.warn(invocation.command->name() +
                     " runs in one process; start it without mpirun or srun");
        return 2;
    }
    try {
        std::unique_ptr<ChartSession> charts;
        if (invocation.command->drawsCharts()) charts = std::make_unique<ChartSession>();
        return invocation.command->execute(context);
    } catch (const BadInput& e) {
        context.warn(e.what());
        return 2;
    } catch (const std::bad_alloc&) {
        context.warn("not enough memory; play fewer games at once (or leave out --per-game)");
        return 1;
    } catch (const std::exception& e) {
        context.warn(std::string("error: ") + e.what());
        return 1;
    }
}

int runProgram(int argc, const char* const* argv, experiment::BlockPlayer& player) {
    Invocation invocation = parseInvocation(argc, argv);
    std::fputs(invocation.out.c_str(), stdout);
    std::fputs(invocation.err.c_str(), stderr);
    std::fflush(stdout);
    if (!invocation.ready) return invocation.status;
    return execute(invocation, player);
}

}  // namespace cli
