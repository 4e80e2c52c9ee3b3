#pragma once
// The weighted terms of a move's score, tabled. Each term is a function of one small
// integer (a progress 1..L + 4 or a count 0..6), of the track length L and of one weight,
// and its arithmetic (extended precision, then rounded half to even) costs a division
// and a rounding of x87 numbers per term and move. Tabled once per change of a player's
// weights or of the board size, every entry is computed by exactly that arithmetic, so a
// score read from the tables is the score computed directly, bit for bit.

#include <array>
#include <cstdint>

#include "engine/types.h"

namespace engine {

class WeightedTerms {
public:
    // The fields looked at ahead of a target (while figures wait at the start; one more
    // otherwise) and behind it.
    static constexpr int kLookAhead = 5;
    static constexpr int kLookBehind = 6;

    // Whether every score by `weights` is 0 or more: with no weight below 0 no term is,
    // and with none above 2^27 no sum of the terms (at most the six weights and L) wraps
    // past the 32 bits of a score.
    static constexpr bool scoresNeverNegative(const TMoveValues& w) noexcept {
        constexpr std::int32_t kMax = std::int32_t{1} << 27;
        const auto within = [](std::int32_t weight) { return weight >= 0 && weight <= kMax; };
        return within(w.Position) && within(w.GetHome) && within(w.EnemyPos) && within(w.Hit) &&
               within(w.HitDist) && within(w.EnemyDist);
    }

    // Whether the tables hold the terms of `weights` on a track of `trackLength` fields.
    bool holds(const TMoveValues& weights, int trackLength) const noexcept {
        return trackLength == trackLength_ && weights == weights_;
    }
    // Tables the terms of `weights` on a track of `trackLength` (15..480) fields.
    void compute(const TMoveValues& weights, int trackLength);

    // Round(x / (L + 4) * Position) for a target of progress x (1..L + 4); 0 unless
    // Position > 0.
    std::int32_t position(int x) const noexcept { return position_[x]; }
    // Round(EnemyPos / L * y) for a hit figure of progress y (1..L).
    std::int32_t hitProgress(int y) const noexcept { return hitProgress_[y]; }
    // Round(z / (6 L) * L) for an opponent of progress z (1..L) ahead of the target; 0
    // for z = 0, a field without an opponent, so that a walk adds it without a test.
    // L is the track length, not a weight, and each opponent's share is rounded by
    // itself, so this is not z / 6 (which would round differently where z / 6 lies
    // near a half) and not a sum of the z rounded once.
    std::int32_t opponentAhead(int z) const noexcept { return opponentAhead_[z]; }
    // Round(c * 1/6 * HitDist) for c (0..6) opponents ahead; 0 for none.
    std::int64_t opponentsAhead(int c) const noexcept { return opponentsAhead_[c]; }
    // Round((6 - e) * 1/6 * EnemyDist) for e (0..6) opponents behind.
    std::int64_t opponentsBehind(int e) const noexcept { return opponentsBehind_[e]; }

private:
    TMoveValues weights_{};
    int trackLength_ = 0;  // 0: nothing tabled yet
    // Indexed by the progress or the count itself; entry 0 of a progress table is 0.
    std::array<std::int32_t, kMaxTrack + kHomeLength + 1> position_{};
    std::array<std::int32_t, kMaxTrack + 1> hitProgress_{};
    std::array<std::int32_t, kMaxTrack + 1> opponentAhead_{};
    std::array<std::int64_t, kLookBehind + 1> opponentsAhead_{};
    std::array<std::int64_t, kLookBehind + 1> opponentsBehind_{};
};

}  // namespace engine
