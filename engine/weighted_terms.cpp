#include "engine/weighted_terms.h"

#include <cassert>

namespace engine {

namespace {

// Counts of opponents are weighed by multiplying with this stored sixth: the scores are
// defined by that product, so it is not to be replaced by a division by 6.
constexpr long double kSixth = 0.16666666666666666667L;

// The progress terms fit 32 bits: x / (L + 4) and y / L are at most 1, so a term is at
// most its weight; z / (6 L) * L is at most L / 6.
std::int32_t term32(long double v) noexcept {
    const std::int64_t rounded = roundHalfEven(v);
    assert(rounded == static_cast<std::int32_t>(rounded));
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

void WeightedTerms::compute(const TMoveValues& weights, int trackLength) {
    assert(trackLength >= kSectionLength && trackLength <= kMaxTrack);
    weights_ = weights;
    trackLength_ = trackLength;
    const long double length = trackLength;

    position_.fill(0);
    if (weights.Position > 0) {
        for (int x = 1; x <= trackLength + kHomeLength; ++x)
            position_[x] = term32(static_cast<long double>(x) / (trackLength + kHomeLength) *
                                  weights.Position);
    }
    hitProgress_[0] = 0;
    opponentAhead_[0] = 0;
    for (int y = 1; y <= trackLength; ++y) {
        hitProgress_[y] = term32(static_cast<long double>(weights.EnemyPos) / length * y);
        // Each opponent's share is rounded by itself; L / L is not cancelled, since
        // z / (6 L) * L is not z / 6 to the last bit (L = 75, z = 15 gives 3 where
        // z / 6 = 2.5 would round to 2).
        opponentAhead_[y] = term32(static_cast<long double>(y) / (6 * trackLength) * length);
    }
    opponentsAhead_[0] = 0;
    for (int c = 1; c <= kLookBehind; ++c)
        opponentsAhead_[c] = roundHalfEven(c * kSixth * weights.HitDist);
    for (int e = 0; e <= kLookBehind; ++e)
        opponentsBehind_[e] = roundHalfEven((kLookBehind - e) * kSixth * weights.EnemyDist);
}

}  // namespace engine
