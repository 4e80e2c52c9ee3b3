/*
 * Counts cycles across a timed wait on a worker thread, while mhz() returns the previous result at
 * once. The flags and last_ are shared under mutex_, which the waits on wake_ release, so a caller
 * is not held up for the span.
 */
#include "support/core/clock_meter.h"

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace support {

std::optional<CycleCounter> timeStampCounter() {
#if defined(__i386__) || defined(__x86_64__)
    return CycleCounter([] { return static_cast<std::uint64_t>(__rdtsc()); });
#else
    return std::nullopt;
#endif
}

double mhzFromCycles(std::uint64_t cycles, std::chrono::nanoseconds elapsed) noexcept {
    // 1,500,000,000 cycles in 500 ms give 3000 MHz.
    if (elapsed.count() <= 0) return 0.0;
    // cycles per microsecond are MHz
    return static_cast<double>(cycles) * 1000.0 / static_cast<double>(elapsed.count());
}

ClockMeter::ClockMeter(std::optional<CycleCounter> counter, std::chrono::milliseconds span)
    : counter_(std::move(counter)), span_(span) {}

ClockMeter::~ClockMeter() {
    {
        // Set under the lock, or the worker could miss the wake-up between testing its condition
        // and falling asleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

double ClockMeter::mhz() {
    if (!counter_) return -1.0;
    std::lock_guard lock(mutex_);
    // Requests during a measurement are dropped, not queued.
    if (!measuring_ && !requested_) {
        requested_ = true;
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        wake_.notify_all();
    }
    return last_;
}

void ClockMeter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_) return;
        requested_ = false;
        measuring_ = true;
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t first = (*counter_)();
        // Waiting on the condition lets the destructor end the measurement at once.
        if (wake_.wait_for(lock, span_, [this] { return stopping_; })) return;
        const std::uint64_t second = (*counter_)();
        // The time really passed is used, since the wait can overrun span_.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        last_ = mhzFromCycles(second - first, elapsed);
        measuring_ = false;
    }
}

}  // namespace support
