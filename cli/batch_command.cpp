/*
 * Carries a batch run from the command line to its exit status. The arguments become a request,
 * the given player plays its blocks, and a RunReport gathers the result and the times, from which
 * the table and the requested files are made. Notices and progress go to standard error, apart
 * from the results on standard output. Signals are caught after parsing and before play, so that a
 * stopped run still reports what it completed.
 */
#include "cli/batch_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cli/batch_options.h"
#include "cli/batch_report.h"
#include "cli/option_values.h"
#include "cli/stop_signals.h"
#include "engine/date_time.h"
#include "storage/results_log.h"
#include "storage/write_error.h"

namespace cli {

namespace {

// Rounds to whole seconds before splitting, so 59.6 gives 1:00 and not 0:60; 3725 gives 1:02:05.
std::string clockText(double seconds) {
    const auto s = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// "  1234 / 100000 games   812 games/s   2:01 left", rewritten in place.
class ProgressLine {
public:
    // The rate shown is an average since this moment, so the object is made shortly before play.
    explicit ProgressLine(std::int64_t total) : total_(total), start_(Clock::now()) {}

    void show(std::int64_t done) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        // With no game done the rate is 0 and there is no estimate, which also avoids a division
        // by zero. 200 of 1000 games in 4 s make 50 games/s, and 800 / 50 gives 0:16 left.
        const std::string left =
            rate > 0 ? clockText(static_cast<double>(total_ - done) / rate) + " left" : "";
        // The three blanks at the end cover what a slightly longer earlier text left behind.
        std::fprintf(stderr, "\r%lld / %lld games  %.0f games/s  %s   ",
                     static_cast<long long>(done), static_cast<long long>(total_), rate,
                     left.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    void clear() {
        // Without a progress line there is nothing to erase, and a redirected standard error gets
        // no escape sequence.
        if (shown_) std::fputs("\r\033[K", stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    std::int64_t total_;
    Clock::time_point start_;
    bool shown_ = false;
};

}  // namespace

int batchMain(int argc, const char* const* argv, experiment::BlockPlayer& player) {
    ParsedCommand command = parseCommandLine(argc, argv);
    std::fputs(command.out.c_str(), stdout);
    std::fputs(command.err.c_str(), stderr);
    if (!command.run) return command.exitStatus;
    const BatchRequest& request = command.request;
    const experiment::RunConfig& config = request.config;

    catchStopSignals();
    if (config.games() != request.gamesAsked)
        std::fprintf(stderr, "tessarix-batch: %lld games rounded up to %lld, whole blocks of %d\n",
                     static_cast<long long>(request.gamesAsked),
                     static_cast<long long>(config.games()), config.blockSize());
    const std::int32_t processes = player.processes();
    std::fprintf(stderr, "tessarix-batch: playing %lld games on %s, seed %llu\n",
                 static_cast<long long>(config.games()),
                 workersText(processes, request.threads).c_str(),
                 static_cast<unsigned long long>(config.seed));

    experiment::PlayOptions options;
    options.threads = request.threads;
    options.cancel = stopRequested();
    options.keepGames = !request.perGamePath.empty();
    ProgressLine progress(config.games());
    if (!request.quiet && (request.progress || ::isatty(STDERR_FILENO)))
        options.progress = [&progress](std::int64_t done) { progress.show(done); };

    RunReport report;
    report.request = &request;
    report.processes = processes;
    report.startTime = engine::currentLocalDateTime();
    const auto start = std::chrono::steady_clock::now();
    try {
        report.result = player.play(config, 0, config.blocks, options);
    } catch (const std::bad_alloc&) {
        // Keeping every game for --per-game is what can exhaust memory, before any play.
        std::fprintf(stderr, "tessarix-batch: not enough memory for %lld games%s\n",
                     static_cast<long long>(config.games()),
                     options.keepGames ? " with --per-game; play fewer games per run" : "");
        return 1;
    }
    // Measured on the steady clock, which a change of the system time does not disturb; the start
    // and end times are for the report.
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.endTime = engine::currentLocalDateTime();
    report.partial = report.result.cancelled;
    progress.clear();

    // The table goes out before the files are written, so a failed output does not cost the
    // results.
    std::fputs(summaryTable(report).c_str(), stdout);
    std::fflush(stdout);

    bool written = writeOutput("tessarix-batch", request.jsonPath, resultJson(report));
    // The call stands before the && so that an earlier failure does not keep this file from being
    // written.
    written = writeOutput("tessarix-batch", request.csvPath, summaryCsv(report)) && written;
    written = writeOutput("tessarix-batch", request.perGamePath, perGameCsv(report)) && written;
    if (!request.logPath.empty()) {
        try {
            const std::string block = resultsLogBlock(report);
            if (block.empty())
                std::fputs("tessarix-batch: no game completed, nothing appended to the log\n",
                           stderr);
            else
                storage::appendResultsLog(request.logPath, block);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessarix-batch: %s\n", e.what());
            written = false;
        }
    }
    // A stop outranks a failed output: Ctrl-C is signal 2 and gives 130. A signal too late to cut
    // the run short leaves the usual status.
    if (report.partial && stopSignal() != 0) return 128 + stopSignal();
    return written ? 0 : 1;
}

int batchMain(int argc, const char* const* argv) {
    experiment::LocalBlockPlayer player;
    return batchMain(argc, argv, player);
}

}  // namespace cli
