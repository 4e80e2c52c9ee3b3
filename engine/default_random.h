#pragma once
// The game's generator: xoshiro256** with unbiased bounded draws.

#include <array>
#include <cstdint>

#include "engine/random.h"

namespace engine {

class DefaultRandom final : public RandomSource {
public:
    // Seeded from the clock; every reseedFromClock() takes a fresh seed.
    DefaultRandom();
    // A replayable run: draws start from `seed`, and each reseedFromClock() moves on to
    // the next seed of a sequence derived from it instead of asking the clock, so a
    // series of games replays exactly (tests, benchmarks, batch runs). A game begins
    // with such a reseed, so its first game plays on the first derived seed, not on
    // `seed` itself.
    explicit DefaultRandom(std::uint64_t seed);

    // Lemire's multiply-and-shift, rejecting the few products that would favour some values.
    std::uint32_t below(std::uint32_t n) override {
        std::uint64_t m = std::uint64_t{static_cast<std::uint32_t>(next() >> 32)} * n;
        if (static_cast<std::uint32_t>(m) < n) {
            const std::uint32_t threshold = -n % n;
            while (static_cast<std::uint32_t>(m) < threshold)
                m = std::uint64_t{static_cast<std::uint32_t>(next() >> 32)} * n;
        }
        return static_cast<std::uint32_t>(m >> 32);
    }
    void reseedFromClock() override;

    void seed(std::uint64_t value) noexcept;
    // 64 uniform bits (xoshiro256**).
    std::uint64_t next() noexcept {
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

private:
    static constexpr std::uint64_t rotl(std::uint64_t x, int k) noexcept {
        return (x << k) | (x >> (64 - k));
    }

    std::array<std::uint64_t, 4> s_{};
    bool replay_ = false;
    std::uint64_t replaySeed_ = 0;
};

}  // namespace engine
