/*
 * Answers a running command's questions about threads, processes and stops, prints its notes, and
 * settles its exit status. The stop state is read from the experiment library on each call, so
 * stop(), stopped() and finish() agree on one source.
 */
#include "cli/context/context.h"

#include <unistd.h>

#include <cstdio>

#include "cli/context/option_values.h"
#include "cli/context/wording.h"
#include "experiment/core/player_failures.h"
#include "experiment/core/stop_signals.h"

namespace cli {

// The progress display is on when asked for or when standard error is a terminal, and -q overrules
// both.
Context::Context(const Shared& shared, std::vector<std::string> arguments)
    : shared_(shared),
      arguments_(std::move(arguments)),
      progress_(!shared.quiet && (shared.progress || ::isatty(STDERR_FILENO)),
                ::isatty(STDERR_FILENO)) {
    experiment::setFailureLimit(shared.maxFailures);
}

const std::atomic<bool>* Context::stop() const { return experiment::stopRequested(); }

bool Context::stopped() const { return experiment::stopRequested()->load(); }

experiment::PlayOptions Context::playOptions() const {
    experiment::PlayOptions options;
    options.threads = shared_.threads;
    options.cancel = stop();
    return options;
}

// Zero threads stands for all cores of this machine.
std::int32_t Context::threads() const { return shared_.threads > 0 ? shared_.threads : allCores(); }

std::string Context::workers() const {
    const std::int32_t threads = this->threads();
    const std::string perProcess =
        std::to_string(threads) + (threads == 1 ? " thread" : " threads");
    const std::int32_t n = processes();
    if (n <= 1) return perProcess;
    // Each process counts its own cores, so the number given holds only for this one.
    if (shared_.threads == 0)
        return std::to_string(n) + " processes, each on its own cores (here " + perProcess + ")";
    return std::to_string(n) + " processes of " + perProcess + " each";
}

void Context::note(const std::string& line) {
    if (shared_.quiet) return;
    // Cleared first, or the note would run into the progress line.
    progress_.clear();
    std::fprintf(stderr, "tessarix-batch: %s\n", withLongWordsShortened(line).c_str());
    std::fflush(stderr);
}

void Context::warn(const std::string& line) {
    progress_.clear();
    std::fprintf(stderr, "tessarix-batch: %s\n", withLongWordsShortened(line).c_str());
    std::fflush(stderr);
}

int Context::finish(bool outputsWritten, bool partial) const {
    // Players that failed too often stop a run as a signal does, but it did not succeed.
    if (const auto failure = experiment::failureStop()) {
        std::fprintf(stderr, "tessarix-batch: %s\n", failure->c_str());
        std::fflush(stderr);
        return 1;
    }
    // A stop matters only if the result is partial; with a whole result the status depends on the
    // outputs alone.
    if (partial && stopped()) return experiment::stoppedStatus(experiment::stopSignal());
    return outputsWritten ? 0 : 1;
}

}  // namespace cli
