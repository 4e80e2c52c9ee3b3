#pragma once
// Measures the processor clock from its cycle counter over half a second, on a thread
// of its own, so that asking for the clock never holds up the caller (the window's
// timer asks ten times a second).
//
// The measurement runs at the thread's normal priority: raising the process to
// real-time priority for it could starve the rest of the system.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace support {

// Reads a counter of processor cycles.
using CycleCounter = std::function<std::uint64_t()>;

// The processor's time-stamp counter where there is one (the x86 family); nothing
// elsewhere, since no other counter ticks with the processor clock.
std::optional<CycleCounter> timeStampCounter();

// The clock in MHz that counts `cycles` in `elapsed`; 0 for no elapsed time. The full
// 64-bit count is used, so fast clocks never come out negative.
double mhzFromCycles(std::uint64_t cycles, std::chrono::nanoseconds elapsed) noexcept;

class ClockMeter {
public:
    // Measures with counter over span; without a counter there is nothing to measure.
    explicit ClockMeter(std::optional<CycleCounter> counter = timeStampCounter(),
                        std::chrono::milliseconds span = std::chrono::milliseconds(500));
    // Ends a running measurement at once, without a result.
    ~ClockMeter();
    ClockMeter(const ClockMeter&) = delete;
    ClockMeter& operator=(const ClockMeter&) = delete;

    // The clock of the last finished measurement in MHz: 0 before the first one has
    // finished, -1 where there is no cycle counter. Starts the next measurement when
    // none is running.
    double mhz();

private:
    void run();

    std::optional<CycleCounter> counter_;
    std::chrono::milliseconds span_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool measuring_ = false;
    bool stopping_ = false;
    double last_ = 0.0;
    std::thread worker_;  // started by the first request
};

}  // namespace support
