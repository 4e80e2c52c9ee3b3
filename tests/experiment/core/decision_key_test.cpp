// Decision keys are a keyed hash of the game's seed: SipHash-2-4 as its authors give it,
// and a key that the inverse of the seeds' own mix does not turn back into the seed,
// which it does for a key made by that mix.

#include "experiment/core/decision_key.h"

#include <gtest/gtest.h>

#include "experiment/core/run_config.h"

namespace {

// The inverse of mixSeed for a known index: undoes its finalizer step by step and takes
// the index's share away, giving the seed a mixSeed key came from.
std::uint64_t unmixSeed(std::uint64_t key, std::uint64_t index) {
    const auto inverse = [](std::uint64_t m) {  // of an odd m, modulo 2^64
        std::uint64_t x = m;
        for (int i = 0; i < 6; ++i) x *= 2 - m * x;
        return x;
    };
    const auto unshift = [](std::uint64_t z, int shift) {
        std::uint64_t x = z;
        for (int i = 0; i < 64 / shift + 1; ++i) x = z ^ (x >> shift);
        return x;
    };
    std::uint64_t z = unshift(key, 31);
    z = unshift(z * inverse(0x94D049BB133111EBULL), 27);
    z = unshift(z * inverse(0xBF58476D1CE4E5B9ULL), 30);
    return z - (index + 1) * 0x9E3779B97F4A7C15ULL;
}

TEST(DecisionKey, IsSipHashAsItsAuthorsGiveIt) {
    // Their test vector of an eight-byte message 00..07 under the key 00..0f.
    EXPECT_EQ(
        experiment::sipHash(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, 0x0706050403020100ULL),
        0x93f5f5799a932462ULL);
}

TEST(DecisionKey, CannotBeTurnedBackIntoTheSeedAsAMixedKeyCan) {
    for (std::uint64_t seed : {1ULL, 42ULL, 0xdeadbeefULL, ~0ULL})
        for (std::uint64_t number : {0ULL, 1ULL, 77ULL}) {
            // The attack works on the invertible mix the dice are made with ...
            EXPECT_EQ(unmixSeed(experiment::mixSeed(seed, number), number), seed);
            // ... and gives nothing of the seed from a decision key.
            EXPECT_NE(unmixSeed(experiment::decisionKey(seed, number), number), seed);
        }
    // Neighbouring seeds and numbers give unrelated keys; the same give the same.
    EXPECT_EQ(experiment::decisionKey(5, 3), experiment::decisionKey(5, 3));
    EXPECT_NE(experiment::decisionKey(5, 3), experiment::decisionKey(5, 4));
    EXPECT_NE(experiment::decisionKey(5, 3), experiment::decisionKey(6, 3));
    EXPECT_NE(experiment::decisionKey(5, 3), experiment::mixSeed(5, 3));
}

}  // namespace
