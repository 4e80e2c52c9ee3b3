/*
 * Derives each draw by hashing the seed, seat, round and a draw counter, with dice and other draws
 * counted apart so that neither shifts the other.
 */
#include "experiment/seat_dice.h"

#include "experiment/run_config.h"

namespace experiment {

namespace {

constexpr std::uint32_t kDie = 6;

}  // namespace

std::uint32_t SeatDice::below(std::uint32_t n) {
    if (state_.PlayerNo != player_ || state_.MoveNo != round_) {
        player_ = state_.PlayerNo;
        round_ = state_.MoveNo;
        diceDrawn_ = 0;
        othersDrawn_ = 0;
        turn_ = mixSeed(mixSeed(seed_, static_cast<std::uint64_t>(player_)),
                        static_cast<std::uint64_t>(round_));
    }
    const bool die = n == kDie;
    std::uint32_t& drawn = die ? diceDrawn_ : othersDrawn_;
    // This is 2^32 mod n, 4 for a die; redrawing when the low half falls below it keeps results
    // equally likely, and n must not be 0.
    const std::uint32_t threshold = -n % n;
    for (;;) {
        const std::uint64_t key = mixSeed(turn_, std::uint64_t{die} << 32 | drawn++);
        const std::uint64_t m = (key >> 32) * n;
        if (static_cast<std::uint32_t>(m) >= threshold) return static_cast<std::uint32_t>(m >> 32);
    }
}

}  // namespace experiment
