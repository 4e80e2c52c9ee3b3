#include "experiment/core/stop_signals.h"

#include <csignal>

#include "storage/atomic_file.h"

namespace experiment {

namespace {

std::atomic<bool> requested{false};
volatile std::sig_atomic_t lastSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

volatile std::sig_atomic_t signalsCaught = 0;

void onStopSignal(int signal) {
    const std::sig_atomic_t before = signalsCaught;
    signalsCaught = before + 1;
    if (before > 0) {
        // The second: the program ends at once, as the signal ends it, but takes the
        // temporaries of the writes under way with it.
        storage::removeTemporariesInFlight();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    lastSignal = signal;
    requested.store(true);
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const std::atomic<bool>* stopRequested() { return &requested; }

int stopSignal() { return lastSignal; }

void noteStop(int signal) {
    if (lastSignal == 0) lastSignal = signal;
    requested.store(true);
}

int stoppedStatus(int signal) { return 128 + (signal != 0 ? signal : SIGTERM); }

}  // namespace experiment
