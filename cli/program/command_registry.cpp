/*
 * Reads a command line into an Invocation and runs it. parseInvocation picks the command, lets
 * CLI11 parse the shared and the command's own options, builds the Context and has the command
 * prepare itself; the outcome is either a ready invocation or a text with a status. execute then
 * attaches the player that plays the games and turns exceptions into a warning and an exit status.
 * runProgram joins the two and stops after printing when nothing is ready to run.
 */
#include "cli/program/command_registry.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string_view>

#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "cli/reports/chart.h"
#include "experiment/tune/tune_checkpoint.h"

namespace cli {

// The line breaks here are soft: the text goes through filled() with the rest of the footer.
const char* const kExitStatuses =
    "Exit status: 0 done; 1 an output could not be written, or an error; 2 bad input\n"
    "(nothing played or written); 130 stopped by Ctrl-C (SIGINT), 143 stopped by a\n"
    "termination request (SIGTERM): the games completed are reported and written, marked\n"
    "partial. A second Ctrl-C ends the program at once.";

std::vector<std::unique_ptr<Command>> makeCommands() { return registeredCommands(); }

namespace {

// The width the help is laid out for: a terminal's, and a page's.
constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kOptionColumn = 30;

// Every summary whole, each filled to the width beside its command's name.
std::string commandList(const std::vector<std::unique_ptr<Command>>& commands) {
    // The summaries start in one column, past the longest name.
    std::size_t indent = 14;
    // The 3 is two blanks before the name and at least one after it. Names of up to 11 characters
    // fit the 14 columns; one of 12 moves all summaries to column 15.
    for (const auto& c : commands) indent = std::max(indent, c->name().size() + 3);
    std::string list = "Subcommands (tessarix-batch SUBCOMMAND --help for each):\n";
    for (const auto& c : commands) {
        const std::string summary = filled(c->summary(), kHelpWidth - indent);
        std::string head = "  " + c->name();
        head.resize(std::max(indent, head.size() + 1), ' ');
        std::size_t at = 0;
        while (at < summary.size()) {
            const std::size_t end = summary.find('\n', at);
            // The name stands before the first line of its summary, and the following lines get
            // blanks of the same width.
            list += (at == 0 ? head : std::string(indent, ' ')) +
                    summary.substr(at, end == std::string::npos ? end : end - at) + "\n";
            at = end == std::string::npos ? summary.size() : end + 1;
        }
    }
    return list + "Options without a subcommand mean 'run'.";
}

// Option texts are written with breaks where they were first laid out; they are filled
// again to the column left beside the options' names.
class HelpFormatter final : public CLI::Formatter {
public:
    // The column width is the one parseInvocation sets on this formatter, so descriptions get 80 -
    // 30 = 50 columns.
    std::string make_option_desc(const CLI::Option* option) const override {
        return filled(option->get_description(), kHelpWidth - get_column_width());
    }
};

// An option given as an empty word ("-n ''", "--csv ''") would read as one not given and
// run with the default, or write nothing, without a word.
void refuseEmptyValues(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
        // Options not given, and flags, which take no value, have nothing to check.
        if (option->count() == 0 || option->get_type_size_max() == 0) continue;
        for (const std::string& value : option->results()) {
            if (!value.empty()) continue;
            if (option->get_type_name() == "FILE")
                throw BadInput(option->get_name() + ": an empty path; allowed: a file name");
            throw BadInput(option->get_name() + ": an empty value; allowed: " +
                           option->get_type_name() + " (see --help), or the option left out");
        }
    }
}

}  // namespace

namespace {

std::string dryRunText(const Command& command, const Context& context) {
    std::string text = "tessarix-batch " + command.name() +
                       " --dry-run: every option and file checked; nothing played or written\n" +
                       command.plan(context);
    if (!command.playsGames()) return text;
    return text + "on " + context.workers() +
           "; the time it takes shows once games are played (the progress line)\n";
}

}  // namespace

// Bad options and BadInput come back as status 2 with a text in `err`, not as exceptions.
// `command` and `context` are both set only when `ready` is true, so check that before using them.
Invocation parseInvocation(int argc, const char* const* argv) {
    Invocation result;
    std::vector<std::unique_ptr<Command>> commands = makeCommands();
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--version" || first == "-V") {
        result.out = "tessarix-batch " TESSARIX_BATCH_VERSION "\n";
        return result;
    }
    // Index 0 serves a line that names no command, so the order of makeCommands matters beyond the
    // help.
    std::size_t chosen = 0;  // run
    bool named = false;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (first == commands[i]->name()) chosen = i, named = true;
    // Words that begin with '-' go on to the parser as options of the default command. An empty
    // first word does not, and is refused here.
    if (!named && argc > 1 && !first.starts_with("-")) {
        result.status = 2;
        result.err = "tessarix-batch: '" + shortened(first) + "' is no subcommand; allowed: " +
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
    CLI::App app{filled("tessarix-batch " TESSARIX_BATCH_VERSION " " + command.name() + ": " +
                            command.summary(),
                        kHelpWidth) +
                     (named ? "" : "\n\n" + commandList(commands)),
                 programName};
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(kOptionColumn);
    app.set_version_flag("-V,--version", "tessarix-batch " TESSARIX_BATCH_VERSION);
    SharedOptions raw;
    const SharedDefaults defaults = command.sharedDefaults();
    declareSharedOptions(app, raw, defaults);
    bool dryRun = false;
    app.add_flag("--dry-run", dryRun,
                 "Check every option and every file, print the plan (games, blocks, tables) "
                 "and end: nothing is played or written");
    command.declare(app);
    // This must come after declare, which may set a footer of the command's own; that text is kept
    // and the exit statuses follow it.
    app.footer(filled(app.get_footer() + (app.get_footer().empty() ? "" : "\n\n") + kExitStatuses,
                      kHelpWidth));
    try {
        // CLI11 skips argv[0] as the program's name. For "tessarix-batch run -n 4" the pointer
        // moves on by one, so "run" takes that place and parsing starts at "-n".
        if (named)
            app.parse(argc - 1, argv + 1);
        else
            app.parse(argc, argv);
        // Has to run before buildShared, which takes an empty text for an option not given.
        refuseEmptyValues(app);
        result.context = std::make_unique<Context>(buildShared(raw, defaults),
                                                   std::vector<std::string>(argv, argv + argc));
        // The JSON file is registered before prepare, so the command finds it already among the
        // outputs.
        if (!result.context->shared().jsonPath.empty())
            result.context->outputs().addOutput("--json", result.context->shared().jsonPath,
                                                OutputKind::Whole);
        command.prepare(*result.context);
        // `ready` stays false and the status 0, so runProgram prints the plan and ends without
        // calling execute.
        if (dryRun) {
            result.out = dryRunText(command, *result.context);
            result.context.reset();
            return result;
        }
        result.ready = true;
        // Moving the pointer out keeps the command alive after the local list is destroyed with
        // the other commands.
        result.command = std::move(commands[chosen]);
    } catch (const CLI::CallForHelp&) {
        // CLI11 reports help and version as exceptions derived from ParseError, so these two
        // handlers must stand before the general one, or a request for help would end as bad
        // input.
        result.out = app.help();
        result.context.reset();
    } catch (const CLI::CallForVersion&) {
        result.out = "tessarix-batch " TESSARIX_BATCH_VERSION "\n";
        result.context.reset();
    } catch (const CLI::ParseError& e) {
        result.status = 2;
        result.err = programName + ": " + withLongWordsShortened(e.what()) + " (see --help)\n";
        result.context.reset();
    } catch (const BadInput& e) {
        result.status = 2;
        result.err = programName + ": " + withLongWordsShortened(e.what()) + "\n";
        result.context.reset();
    }
    return result;
}

// Needs a ready invocation, since both pointers are used without a test. The context gets its
// player before anything else, ahead of the command's own execute.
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
        // The session spans the command's whole run. Being declared inside the try block, it is
        // destroyed before a handler below prints its warning.
        std::unique_ptr<ChartSession> charts;
        if (invocation.command->drawsCharts()) charts = std::make_unique<ChartSession>();
        return invocation.command->execute(context);
    } catch (const BadInput& e) {
        context.warn(e.what());
        // Bad input that shows only while running still gives status 2, as it does when found
        // during parsing.
        return 2;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so it has to be caught first to get its own
        // advice.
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
    // Flushing puts buffered text out before a command starts what may be a long run.
    std::fflush(stdout);
    if (!invocation.ready) return invocation.status;
    return execute(invocation, player);
}

}  // namespace cli
