#pragma once
// Ctrl-C and termination requests: the first lets the games under way finish so the
// results of the completed ones can be written; a second ends the program at once.
// Every process of a job catches them, since a launcher passes them on to each.

#include <atomic>

namespace cli {

void catchStopSignals();
// Set once a stop signal has arrived; for PlayOptions::cancel.
const std::atomic<bool>* stopRequested();
// The signal that asked for the stop, or 0.
int stopSignal();

}  // namespace cli
