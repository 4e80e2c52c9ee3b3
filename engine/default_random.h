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
    // A replayable run: the first game uses `seed`, and each reseedFromClock() moves on
    // to the next seed of a sequence derived from it instead of asking the clock, so a
    // series of games replays exactly (tests, benchmarks, batch runs).
    explicit DefaultRandom(std::uint64_t seed);

    std::uint32_t below(std::uint32_t n) override;
    void reseedFromClock() override;

    void seed(std::uint64_t value) noexcept;
    std::uint64_t next() noexcept;  // 64 uniform bits

private:
    std::array<std::uint64_t, 4> s_{};
    bool replay_ = false;
    std::uint64_t replaySeed_ = 0;
};

}  // namespace engine
