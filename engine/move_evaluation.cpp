// The score of a possible move by the weights: the heart of Game::EvaluateMove.

#include <cmath>

#include "engine/game.h"

namespace engine {

namespace {

// "1/6" is this stored constant, by which counts are multiplied; nothing is divided by 6.
constexpr long double kSixth = 0.16666666666666666667L;

constexpr int kLookAhead = 5;  // fields ahead while figures wait at the start; 6 otherwise
constexpr int kLookBehind = 6;

// The nearest whole number, halves to the even neighbour. rint rounds exactly as
// nearbyint does under the default rounding mode; nearbyint also saves and restores the
// floating-point environment, which cost more than the whole rest of a weighted move's
// score. The result stays a long double so the terms add up without a conversion each.
long double roundEven(long double v) noexcept { return std::rint(v); }

}  // namespace

std::int32_t Game::weightedScore(std::uint32_t target, std::int32_t targetIndex) const {
    const int p = s_.PlayerNo;
    const TMoveValues& v = s_.MoveValues[p];
    const int n = s_.PlayerCount;
    const int trackLength = s_.TrackLength;
    const int area = tagFldArea(target);
    const int fldNo = tagFldNo(target);
    const int occupant = tagPlayer(target);
    const bool home = area == 0;
    long double score = 0;  // a sum of whole numbers, exact far beyond any 32-bit weight

    if (v.Position > 0) {
        const int x =
            home ? fldNo + trackLength - kSectionLength : trackProgress(area, p, fldNo, n);
        score += roundEven(static_cast<long double>(x) / (trackLength + kHomeLength) * v.Position);
    }
    if (home) score += v.GetHome;
    if (occupant != 0) {
        score += v.Hit;
        if (v.EnemyPos != 0) {
            const int y = trackProgress(area, occupant, fldNo, n);
            score += roundEven(static_cast<long double>(v.EnemyPos) / trackLength * y);
        }
    }

    // The walks below look along the track; a home-row target has no opponent ahead
    // of it or behind it, so it counts none either way.
    if (v.HitDist != 0) {
        int count = 0;
        if (!home) {
            const int fields = s_.StartCount[p] > 0 ? kLookAhead : kLookAhead + 1;
            int i = targetIndex;
            for (int step = 0; step < fields; ++step) {
                if (++i == trackLength) i = 0;
                const std::uint32_t u = s_.TrackTags[i];
                const int other = tagPlayer(u);
                if (other == 0 || other == p) continue;
                if (v.EnemyPos == 0) {
                    ++count;
                } else {
                    const int z = trackProgress(tagFldArea(u), other, tagFldNo(u), n);
                    score +=
                        roundEven(static_cast<long double>(z) / (6 * trackLength) * trackLength);
                }
            }
        }
        if (count >= 1) score += roundEven(count * kSixth * v.HitDist);
    }

    if (v.EnemyDist != 0) {
        int behind = 0;
        if (!home) {
            int i = targetIndex;
            for (int step = 1; step <= kLookBehind; ++step) {
                if (--i < 0) i = trackLength - 1;
                const int other = tagPlayer(s_.TrackTags[i]);
                if (other == 0 || other == p) continue;
                // The sixth field counts only an opponent with nothing left to bring out.
                if (step < kLookBehind || s_.StartCount[other] == 0) ++behind;
            }
        }
        score += roundEven((kLookBehind - behind) * kSixth * v.EnemyDist);
    }
    // Scores wrap like the 32-bit sums they are; weights within 0..1000 stay far from it.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(score));
}

}  // namespace engine
