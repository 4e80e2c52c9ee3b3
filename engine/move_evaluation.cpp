// The score of a possible move by the weights: the heart of Game::EvaluateMove.

#include <cassert>

#include "engine/game.h"

namespace engine {

namespace {

// The walks below look along the track from a track target. Each field's opponent
// enters them as a number, 1 or 0, added rather than branched on: which fields hold an
// opponent is as random as the dice, and a mispredicted branch costs more than the
// whole work of a field.

// The tag word of the track field `offset` (-6..6) fields from track index `from`,
// round the ring.
std::uint32_t tagNear(const GameState& s, int from, int offset) noexcept {
    int i = from + offset;
    if (i < 0) {
        i += s.TrackLength;
    } else if (i >= s.TrackLength) {
        i -= s.TrackLength;
    }
    return s.TrackTags[i];
}

// 1 when a field's occupant `other` (0 for none) is an opponent of p, else 0.
int opponentOf(int p, int other) noexcept { return static_cast<int>(other != 0 && other != p); }

// The sixth field ahead is looked at only while p has no figure waiting at the start.
int sixthAheadLooked(const GameState& s, int p) noexcept {
    return static_cast<int>(s.StartCount[p] == 0);
}

// The opponents on the fields ahead of track index `from`.
int countAhead(const GameState& s, int p, int from) noexcept {
    int count = 0;
    for (int step = 1; step <= WeightedTerms::kLookAhead; ++step)
        count += opponentOf(p, tagPlayer(tagNear(s, from, step)));
    const int sixth = tagPlayer(tagNear(s, from, WeightedTerms::kLookAhead + 1));
    return count + (opponentOf(p, sixth) & sixthAheadLooked(s, p));
}

// An opponent's share of its progress for the tag word `u` of a field ahead, times
// `counted` (1 or 0); a field without an opponent gives 0 times p's own share there.
std::int64_t shareOf(const GameState& s, const WeightedTerms& terms, int p, std::uint32_t u,
                     int counted) noexcept {
    const int owner = counted ? tagPlayer(u) : p;
    return terms.opponentAhead(trackProgress(tagFldArea(u), owner, tagFldNo(u), s.PlayerCount)) *
           counted;
}

// The sum of the opponents' shares of their progress on the fields ahead of `from`.
std::int64_t sharesAhead(const GameState& s, const WeightedTerms& terms, int p, int from) noexcept {
    std::int64_t sum = 0;
    for (int step = 1; step <= WeightedTerms::kLookAhead; ++step) {
        const std::uint32_t u = tagNear(s, from, step);
        sum += shareOf(s, terms, p, u, opponentOf(p, tagPlayer(u)));
    }
    const std::uint32_t sixth = tagNear(s, from, WeightedTerms::kLookAhead + 1);
    return sum +
           shareOf(s, terms, p, sixth, opponentOf(p, tagPlayer(sixth)) & sixthAheadLooked(s, p));
}

// The opponents on the six fields behind track index `from`; on the sixth only one
// with nothing left to bring out counts.
int countBehind(const GameState& s, int p, int from) noexcept {
    int count = 0;
    for (int step = 1; step < WeightedTerms::kLookBehind; ++step)
        count += opponentOf(p, tagPlayer(tagNear(s, from, -step)));
    const int sixth = tagPlayer(tagNear(s, from, -WeightedTerms::kLookBehind));
    return count + (opponentOf(p, sixth) & static_cast<int>(s.StartCount[sixth] == 0));
}

}  // namespace

std::int32_t Game::weightedScore(std::uint32_t target, std::int32_t targetIndex) {
    const int p = s_.PlayerNo;
    const TMoveValues& v = s_.MoveValues[p];
    const int n = s_.PlayerCount;
    const int trackLength = s_.TrackLength;
    WeightedTerms& terms = (*terms_)[p];
    if (!terms.holds(v, trackLength)) terms.compute(v, trackLength);

    const int area = tagFldArea(target);
    const int fldNo = tagFldNo(target);
    const int occupant = tagPlayer(target);
    const bool home = area == 0;
    // Summed in 64 bits, which hold any sum of these terms exactly.
    std::int64_t score = 0;

    if (v.Position > 0) {
        const int x =
            home ? fldNo + trackLength - kSectionLength : trackProgress(area, p, fldNo, n);
        assert(x >= 1 && x <= trackLength + kHomeLength);
        score += terms.position(x);
    }
    if (home) score += v.GetHome;
    if (occupant != 0) {
        score += v.Hit;
        if (v.EnemyPos != 0) score += terms.hitProgress(trackProgress(area, occupant, fldNo, n));
    }

    // A home-row target has no opponent ahead of it or behind it: the walks along the
    // track count none for it.
    if (v.HitDist != 0 && !home) {
        if (v.EnemyPos == 0) {
            score += terms.opponentsAhead(countAhead(s_, p, targetIndex));
        } else {
            // HitDist only switches the look-ahead on; each opponent adds its own
            // rounded share of its progress.
            score += sharesAhead(s_, terms, p, targetIndex);
        }
    }
    if (v.EnemyDist != 0)
        score += terms.opponentsBehind(home ? 0 : countBehind(s_, p, targetIndex));
    // Scores wrap like the 32-bit sums they are; weights within 0..1000 stay far from it.
    return static_cast<std::int32_t>(score);
}

}  // namespace engine
