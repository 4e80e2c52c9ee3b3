#include "experiment/core/stop_signals.h"

#include <csignal>

namespace experiment {

namespace {

std::atomic<bool> requested{false};
volatile std::sig_atomic_t lastSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onStopSignal(int signal) {
    lastSignal = signal;
    requested.store(true);
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the second signal takes its default course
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
