#include "engine/default_random.h"

#include <atomic>
#include <cassert>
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

constexpr std::uint64_t rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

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

std::uint64_t DefaultRandom::next() noexcept {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// Lemire's multiply-and-shift with rejection of the few products that would bias it.
std::uint32_t DefaultRandom::below(std::uint32_t n) {
    assert(n >= 1);
    auto m = static_cast<std::uint64_t>(static_cast<std::uint32_t>(next() >> 32)) * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
        const std::uint32_t threshold = -n % n;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(static_cast<std::uint32_t>(next() >> 32)) * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

}  // namespace engine
