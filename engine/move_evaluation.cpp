// The score of a possible move by the weights: the heart of Game::EvaluateMove.

#include <array>
#include <cassert>
#include <cstring>

#include "engine/game.h"

namespace engine {

namespace {

// The walks ahead of and behind a track target read the fields of a window: eight tag
// words from a track index on, round the ring. Each field's opponent and its progress
// are computed for all eight fields in one pass without a branch, a pass the compiler
// makes in a few vector instructions; which fields hold an opponent is as random as the
// dice, and a mispredicted branch costs more than the whole work of a field.
constexpr int kWindow = 8;
static_assert(WeightedTerms::kLookAhead + 1 <= kWindow && WeightedTerms::kLookBehind <= kWindow);

using Window = std::array<std::uint32_t, kWindow>;

// The tag words of the kWindow fields from track index `first` (-6..L - 1) on.
Window windowFrom(const GameState& s, int first) noexcept {
    Window w;
    if (first >= 0 && first + kWindow <= s.TrackLength) {
        std::memcpy(w.data(), &s.TrackTags[first], sizeof w);
    } else {
        for (int k = 0; k < kWindow; ++k) {
            int i = first + k;
            if (i < 0) i += s.TrackLength;
            if (i >= s.TrackLength) i -= s.TrackLength;
            w[k] = s.TrackTags[i];
        }
    }
    return w;
}

// Per field of a window: the progress (1..L) of its occupant if that is an opponent of
// p, else 0. Entry 0 of WeightedTerms::opponentAhead is 0, so the progress indexes the
// share without a test.
std::array<int, kWindow> opponentProgress(const Window& w, int p, int n) noexcept {
    std::array<int, kWindow> progress;
    for (int k = 0; k < kWindow; ++k) {
        const int owner = tagPlayer(w[k]);
        const int opponent = (owner != 0) & (owner != p);
        // trackProgress of the occupant, written out so that it vectorises; an empty
        // field gives a number that the mask below discards.
        int d = tagFldArea(w[k]) - owner;
        d += n & -static_cast<int>(d < 0);
        progress[k] = (d * kSectionLength + tagFldNo(w[k])) & -opponent;
    }
    return progress;
}

// 1 when p has no figure waiting at the start: the sixth field ahead is looked at then.
int sixthAheadLooked(const GameState& s, int p) noexcept {
    return static_cast<int>(s.StartCount[p] == 0);
}

// The opponents on the fields ahead of track index `from`.
int countAhead(const GameState& s, int p, int from) noexcept {
    const auto z = opponentProgress(windowFrom(s, from + 1), p, s.PlayerCount);
    int count = 0;
    for (int k = 0; k < WeightedTerms::kLookAhead; ++k) count += z[k] != 0;
    return count + ((z[WeightedTerms::kLookAhead] != 0) & sixthAheadLooked(s, p));
}

// The sum of the opponents' shares of their progress on the fields ahead of `from`.
std::int64_t sharesAhead(const GameState& s, const WeightedTerms& terms, int p, int from) noexcept {
    const auto z = opponentProgress(windowFrom(s, from + 1), p, s.PlayerCount);
    std::int64_t sum = 0;
    for (int k = 0; k < WeightedTerms::kLookAhead; ++k) sum += terms.opponentAhead(z[k]);
    const int sixth = z[WeightedTerms::kLookAhead] & -sixthAheadLooked(s, p);
    return sum + terms.opponentAhead(sixth);
}

// The opponents on the six fields behind track index `from`; on the sixth only one
// with nothing left to bring out counts.
int countBehind(const GameState& s, int p, int from) noexcept {
    const Window w = windowFrom(s, from - WeightedTerms::kLookBehind);
    const auto z = opponentProgress(w, p, s.PlayerCount);
    int count = 0;
    for (int k = 1; k < WeightedTerms::kLookBehind; ++k) count += z[k] != 0;
    const int sixth = tagPlayer(w[0]);
    return count + ((z[0] != 0) & static_cast<int>(s.StartCount[sixth] == 0));
}

}  // namespace

// Flattened: the walks and their window stay in registers rather than passing through
// memory between calls.
[[gnu::flatten]] std::int32_t Game::weightedScore(std::uint32_t target, std::int32_t targetIndex) {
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
