#include "engine/default_random.h"

#include <atomic>
#include <chrono>

namespace engine {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// One step of splitmix64: a bijective scramble of `state`, which it advances.
std::uint64_t splitmix(std::uint64_t& state) noexcept {
    std::uint64_t z = (state += kGolden);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Counts the clock seeds of the whole process: games started within one clock tick
// still get different states.
std::atomic<std::uint64_t> clockSeeds{0};

}  // namespace

DefaultRandom::DefaultRandom() { reseedFromClock(); }

DefaultRandom::DefaultRandom(std::uint64_t seed) : replay_(true), replaySeed_(seed) {
    this->seed(seed);
}

void DefaultRandom::seed(std::uint64_t value) noexcept {
    std::uint64_t state = value;
    for (auto& word : s_) word = splitmix(state);
}

void DefaultRandom::reseedFromClock() {
    if (replay_) {
        seed(splitmix(replaySeed_));
        return;
    }
    // Half the state from the clock, half from the counter: splitmix is a bijection,
    // so two different counts can never give the same state.
    std::uint64_t ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::uint64_t count = clockSeeds.fetch_add(1, std::memory_order_relaxed);
    s_[0] = splitmix(ticks);
    s_[1] = splitmix(ticks);
    s_[2] = splitmix(count);
    s_[3] = splitmix(count);
}

}  // namespace engine
