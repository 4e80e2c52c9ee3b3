#pragma once
// Ctrl-C and termination requests: the first lets the games under way finish so the
// results of the completed ones can be written; a second ends the program at once.
// Every process of a job catches them, since a launcher passes them on to each.

#include <atomic>

namespace experiment {

void catchStopSignals();
// Set once a stop signal has arrived; for PlayOptions::cancel.
const std::atomic<bool>* stopRequested();
// The signal that asked for the stop, or 0.
int stopSignal();
// A stop that another process of the job saw (its signal, or 0 when unknown): this
// process then stops and ends as if the signal had reached it.
void noteStop(int signal);
// The exit status of a program stopped by `signal`: 128 + signal (130 for Ctrl-C, 143
// for a termination request), as a shell reports a process that a signal ended.
int stoppedStatus(int signal);

}  // namespace experiment
