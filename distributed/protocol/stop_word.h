#pragma once
// A rank's stop request as one word that adds up over the ranks of a job and still
// tells which signal came: Ctrl-C counts in the low bits, a termination request (or a
// stop of unknown cause) in the high ones. A termination request anywhere is the job's
// cause, so every rank ends with 143 then, and with 130 when only Ctrl-C came.

#include <csignal>
#include <cstdint>

namespace distributed {

// Ctrl-C from up to 2^20 - 1 ranks cannot carry into the termination count.
inline constexpr int kTermShift = 20;

constexpr std::int64_t stopWordOf(bool stopped, int signal) noexcept {
    if (!stopped) return 0;
    return signal == SIGINT ? 1 : std::int64_t{1} << kTermShift;
}

// The signal of the job's stop from the sum of its ranks' words (not 0).
constexpr int signalOfStops(std::int64_t sum) noexcept {
    return sum >> kTermShift > 0 ? SIGTERM : SIGINT;
}

}  // namespace distributed
