// The score of a possible move by the weights: the heart of Game::EvaluateMove.

#include <array>
#include <cassert>
#include <cstring>

#include "engine/game.h"

namespace engine {

namespace {

// The walks ahead of and behind a track target read a window of eight fields round the
// ring, four to a vector: whether each field holds an opponent, and its progress, come
// out of a few vector instructions for all of them, without a branch (which fields hold
// an opponent is as random as the dice, and a mispredicted branch costs more than the
// whole work of a field) and without a loop. GCC's vector types compile to SSE2 here and
// to plain code elsewhere.
using Lanes = std::int32_t __attribute__((vector_size(16)));  // four fields

struct Window {
    Lanes near, far;  // the tag words of fields first..first + 3, first + 4..first + 7
};
static_assert(WeightedTerms::kLookAhead + 1 <= 8 && WeightedTerms::kLookBehind <= 8);

// The tag words of the eight fields from track index `first` (-6..L - 1) on.
Window windowFrom(const GameState& s, int first) noexcept {
    std::array<std::uint32_t, 8> tags;
    if (first >= 0 && first + 8 <= s.TrackLength) {
        std::memcpy(tags.data(), &s.TrackTags[first], sizeof tags);
    } else {
        for (int k = 0; k < 8; ++k) {
            int i = first + k;
            if (i < 0) i += s.TrackLength;
            if (i >= s.TrackLength) i -= s.TrackLength;
            tags[k] = s.TrackTags[i];
        }
    }
    Window w;
    std::memcpy(&w.near, &tags[0], sizeof w.near);
    std::memcpy(&w.far, &tags[4], sizeof w.far);
    return w;
}

// Per field: all ones if it holds an opponent of p, else 0.
Lanes opponentOf(Lanes tags, int p) noexcept {
    const Lanes owner = (tags >> 16) & 0xFF;
    return (owner != 0) & (owner != p);
}

// Per field: the progress (1..L) of its occupant if that is an opponent of p, else 0.
// Entry 0 of WeightedTerms::opponentAhead is 0, so the progress indexes the share
// without a test.
Lanes opponentProgress(Lanes tags, int p, int n) noexcept {
    // trackProgress of the occupant; an empty field gives a number the mask discards.
    Lanes d = (tags & 0xFF) - ((tags >> 16) & 0xFF);
    d += (d < 0) & n;
    return (d * kSectionLength + ((tags >> 8) & 0xFF)) & opponentOf(tags, p);
}

// The number of fields of `opponent` that hold an opponent.
int count(Lanes opponent) noexcept {
    return -(opponent[0] + opponent[1] + opponent[2] + opponent[3]);
}

// 1 when p has no figure waiting at the start: the sixth field ahead is looked at then.
int sixthAheadLooked(const GameState& s, int p) noexcept {
    return static_cast<int>(s.StartCount[p] == 0);
}

// The opponents on the fields ahead of track index `from`: the five next ones in
// `near` and far[0], the sixth in far[1].
int countAhead(const GameState& s, int p, int from) noexcept {
    const Window w = windowFrom(s, from + 1);
    const Lanes far = opponentOf(w.far, p);
    return count(opponentOf(w.near, p)) - far[0] + (-far[1] & sixthAheadLooked(s, p));
}

// The sum of the opponents' shares of their progress on the fields ahead of `from`.
std::int64_t sharesAhead(const GameState& s, const WeightedTerms& terms, int p, int from) noexcept {
    const Window w = windowFrom(s, from + 1);
    const Lanes near = opponentProgress(w.near, p, s.PlayerCount);
    const Lanes far = opponentProgress(w.far, p, s.PlayerCount);
    std::int64_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += terms.opponentAhead(near[k]);
    return sum + terms.opponentAhead(far[0]) +
           terms.opponentAhead(far[1] & -sixthAheadLooked(s, p));
}

// The opponents on the six fields behind track index `from`; on the sixth only one
// with nothing left to bring out counts. The window starts at the sixth (near[0]);
// far[2] and far[3] are the target and the field ahead of it, not counted.
int countBehind(const GameState& s, int p, int from) noexcept {
    const Window w = windowFrom(s, from - WeightedTerms::kLookBehind);
    const Lanes near = opponentOf(w.near, p);
    const Lanes far = opponentOf(w.far, p);
    const int sixth = tagPlayer(static_cast<std::uint32_t>(w.near[0]));
    return count(near) + near[0] - far[0] - far[1] +
           (-near[0] & static_cast<int>(s.StartCount[sixth] == 0));
}

}  // namespace

// Apart from the score, which is flattened: rarely called, and large.
[[gnu::noinline, gnu::cold]] WeightedTerms& Game::termsOf(int p, const TMoveValues& weights) {
    PerPlayer<WeightedTerms>& tables = *terms_;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (tables[t].holds(weights, s_.TrackLength)) {
            seatTerms_[p] = static_cast<std::uint8_t>(t);
            return tables[t];
        }
    }
    std::array<bool, kMaxPlayers + 1> used{};
    for (int q = 1; q <= s_.PlayerCount; ++q)
        if (q != p) used[seatTerms_[q]] = true;
    std::size_t t = 0;
    while (used[t]) ++t;
    tables[t].compute(weights, s_.TrackLength);
    seatTerms_[p] = static_cast<std::uint8_t>(t);
    return tables[t];
}

// Flattened: the walks and their window stay in registers rather than passing through
// memory between calls.
[[gnu::flatten]] std::int32_t Game::weightedScore(std::uint32_t target, std::int32_t targetIndex) {
    const int p = s_.PlayerNo;
    const TMoveValues& v = s_.MoveValues[p];
    const int n = s_.PlayerCount;
    const int trackLength = s_.TrackLength;
    WeightedTerms* terms = &(*terms_)[seatTerms_[p]];
    if (!terms->holds(v, trackLength)) [[unlikely]]
        terms = &termsOf(p, v);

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
        score += terms->position(x);
    }
    if (home) score += v.GetHome;
    if (occupant != 0) {
        score += v.Hit;
        if (v.EnemyPos != 0) score += terms->hitProgress(trackProgress(area, occupant, fldNo, n));
    }

    // A home-row target has no opponent ahead of it or behind it: the walks along the
    // track count none for it.
    if (v.HitDist != 0 && !home) {
        if (v.EnemyPos == 0) {
            score += terms->opponentsAhead(countAhead(s_, p, targetIndex));
        } else {
            // HitDist only switches the look-ahead on; each opponent adds its own
            // rounded share of its progress.
            score += sharesAhead(s_, *terms, p, targetIndex);
        }
    }
    if (v.EnemyDist != 0)
        score += terms->opponentsBehind(home ? 0 : countBehind(s_, p, targetIndex));
    // Scores wrap like the 32-bit sums they are; weights within 0..1000 stay far from it.
    return static_cast<std::int32_t>(score);
}

}  // namespace engine
