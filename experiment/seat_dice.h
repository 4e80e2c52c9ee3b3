#pragma once
// The chance of a batch game, keyed by where each draw happens: the seat whose turn it
// is, the round, and how many draws of the same kind that turn has made, with dice and
// random move scores apart. A seat's luck in a round is then the same in every game on
// the same seed, whoever sits there and whatever was played before, so the games of a
// rotated block really share their dice. One shared stream would not: a random
// player's move scores, or a different number of tries for a six, shift every later
// throw to another seat within a few turns.

#include <cstdint>

#include "engine/game_state.h"
#include "engine/random.h"

namespace experiment {

class SeatDice final : public engine::RandomSource {
public:
    explicit SeatDice(const engine::GameState& state) : state_(state) {}

    // The seed of the next game; called before the engine begins it.
    void start(std::uint64_t gameSeed) noexcept {
        seed_ = gameSeed;
        player_ = -1;
    }
    // Uniform on 0..n-1 without bias: rejects the few keys that would favour some values.
    std::uint32_t below(std::uint32_t n) override;
    // A batch game takes its seed from start(), never from the clock.
    void reseedFromClock() override {}

private:
    const engine::GameState& state_;
    std::uint64_t seed_ = 0;
    std::int32_t player_ = -1;
    std::int64_t round_ = 0;
    std::uint64_t turn_ = 0;  // the key of this seat's turn in this round
    std::uint32_t diceDrawn_ = 0;
    std::uint32_t othersDrawn_ = 0;
};

}  // namespace experiment
