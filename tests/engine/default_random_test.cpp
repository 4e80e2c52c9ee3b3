// The game's generator: ranges, evenness, replay, and fresh seeds from the clock.

#include "engine/default_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using engine::DefaultRandom;

std::vector<std::uint32_t> draws(DefaultRandom& r, std::uint32_t n, int count) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(r.below(n));
    return out;
}

TEST(DefaultRandom, DrawsStayBelowTheBound) {
    DefaultRandom r(1);
    for (std::uint32_t n :
         {1u, 2u, 6u, 10000u, 0x80000001u, std::numeric_limits<std::uint32_t>::max()}) {
        for (int i = 0; i < 10000; ++i) ASSERT_LT(r.below(n), n) << "bound " << n;
    }
}

TEST(DefaultRandom, DieFacesComeEquallyOften) {
    DefaultRandom r(2);
    std::array<int, 6> faces{};
    constexpr int kThrows = 600000;
    for (int i = 0; i < kThrows; ++i) ++faces[r.below(6)];
    double chiSquare = 0;
    for (int count : faces) {
        const double d = count - kThrows / 6.0;
        chiSquare += d * d / (kThrows / 6.0);
    }
    EXPECT_LT(chiSquare, 20.5) << "5 degrees of freedom, p = 0.001";  // a fixed seed: no flakes
}

TEST(DefaultRandom, UnevenRangeHasNoFavouredValues) {
    // 3 * 2^30 does not divide 2^32. Taking the remainder would give the lowest third
    // half of all draws; a multiply-and-shift without rejection would give the multiples
    // of 3 half of all draws. Both must get their third.
    DefaultRandom r(3);
    constexpr std::uint32_t n = 3u << 30;
    int low = 0;
    int multiplesOfThree = 0;
    constexpr int kDraws = 300000;
    for (int i = 0; i < kDraws; ++i) {
        const std::uint32_t v = r.below(n);
        low += v < (1u << 30);
        multiplesOfThree += v % 3 == 0;
    }
    EXPECT_NEAR(low / double(kDraws), 1.0 / 3, 0.005);
    EXPECT_NEAR(multiplesOfThree / double(kDraws), 1.0 / 3, 0.005);
}

TEST(DefaultRandom, SameSeedReplaysIncludingItsReseeds) {
    DefaultRandom a(42), b(42);
    EXPECT_EQ(draws(a, 6, 100), draws(b, 6, 100));
    a.reseedFromClock();
    b.reseedFromClock();
    const auto afterReseed = draws(a, 6, 100);
    EXPECT_EQ(afterReseed, draws(b, 6, 100));
    DefaultRandom c(42);
    EXPECT_NE(afterReseed, draws(c, 6, 100)) << "a reseed moves on to another game";
}

TEST(DefaultRandom, ClockSeedsNeverRepeatEvenWithinOneTick) {
    DefaultRandom a, b;
    std::vector<std::vector<std::uint32_t>> seen{draws(a, 0xFFFFFFFFu, 4),
                                                 draws(b, 0xFFFFFFFFu, 4)};
    for (int i = 0; i < 1000; ++i) {
        a.reseedFromClock();
        seen.push_back(draws(a, 0xFFFFFFFFu, 4));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

}  // namespace
