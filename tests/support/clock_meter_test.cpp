#include "support/core/clock_meter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace support;
using namespace std::chrono_literals;

namespace {

// A counter that ticks at `mhz` against the steady clock.
CycleCounter counterAt(double mhz) {
    return [mhz] {
        const auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
        return static_cast<std::uint64_t>(static_cast<double>(ns) * mhz / 1000.0);
    };
}

// Asks until a measurement has finished (or a generous limit passes).
double firstResult(ClockMeter& meter) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    double m = meter.mhz();
    while (m == 0.0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(5ms);
        m = meter.mhz();
    }
    return m;
}

}  // namespace

TEST(ClockMeter, FastClocksStayPositive) {
    // 2.25e9 cycles in half a second: 4500 MHz. Its low 32 bits read as a signed number
    // would be negative.
    EXPECT_DOUBLE_EQ(mhzFromCycles(2'250'000'000u, 500ms), 4500.0);
    EXPECT_DOUBLE_EQ(mhzFromCycles(1'500'000'000u, 500ms), 3000.0);
    EXPECT_DOUBLE_EQ(mhzFromCycles(12'000'000'000u, 2s), 6000.0);
    EXPECT_DOUBLE_EQ(mhzFromCycles(1000, 0ns), 0.0);
}

TEST(ClockMeter, ScalesByTheRealElapsedTime) {
    EXPECT_DOUBLE_EQ(mhzFromCycles(1'530'000'000u, 510ms), 3000.0);
}

TEST(ClockMeter, GivesZeroUntilTheFirstMeasurementEndsThenItsResult) {
    ClockMeter meter(counterAt(4500.0), 30ms);
    EXPECT_EQ(meter.mhz(), 0.0);  // never waits for the measurement
    EXPECT_NEAR(firstResult(meter), 4500.0, 45.0);
}

TEST(ClockMeter, WithoutCycleCounterGivesMinusOne) {
    ClockMeter meter(std::nullopt);
    EXPECT_EQ(meter.mhz(), -1.0);
    EXPECT_EQ(meter.mhz(), -1.0);
}

TEST(ClockMeter, DestroyingDuringAMeasurementEndsIt) {
    // A measurement an hour long must not hold up the destruction.
    auto meter = std::make_unique<ClockMeter>(counterAt(1000.0), std::chrono::hours(1));
    EXPECT_EQ(meter->mhz(), 0.0);
    meter.reset();
    SUCCEED();
}

#if defined(__i386__) || defined(__x86_64__)
TEST(ClockMeter, TimeStampCounterGivesAPlausibleClock) {
    ClockMeter meter(timeStampCounter(), 50ms);
    const double m = firstResult(meter);
    EXPECT_GT(m, 100.0);
    EXPECT_LT(m, 20000.0);
}
#endif
