#pragma once
// The game's one source of chance, behind an interface so tests can script it.

#include <cstdint>

namespace engine {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number drawn uniformly from 0..n-1 (n >= 1), without modulo bias.
    virtual std::uint32_t below(std::uint32_t n) = 0;
    // "Seed from the time of day": never the same seed twice in one run.
    virtual void reseedFromClock() = 0;
};

}  // namespace engine
