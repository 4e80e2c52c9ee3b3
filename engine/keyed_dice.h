#pragma once
// Chance keyed by where each draw happens: the player whose turn it is, the round, and how
// many draws of the same kind that turn has made, with dice and random move scores apart.
// A seat's luck in a round is then the same in every game on the same seed, whoever sits
// there and whatever was played before, so games that compare players on the same seed
// really share their dice. One shared stream would not: a random player's move scores, or
// a different number of tries for a six, shift every later throw to another seat within a
// few turns. The game calls it directly, as it does its own generator: through the
// interface a draw cost half again as much as the rest of a batch game's turn step.

#include <cstdint>

#include "engine/game_state.h"
#include "engine/random.h"

namespace engine {

// The index-th output of the splitmix64 sequence that starts at `seed`: a bijective,
// well-mixed function of the index, so neighbouring keys get unrelated values and any
// key's value is known without computing those before it.
constexpr std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t index) noexcept {
    std::uint64_t z = seed + (index + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

class KeyedDice final : public RandomSource {
public:
    explicit KeyedDice(const GameState& state) : state_(state) {}

    // The seed of the next game; called before the game begins.
    void start(std::uint64_t gameSeed) noexcept {
        seed_ = gameSeed;
        player_ = -1;
    }
    // Uniform on 0..n-1 without bias: rejects the few keys that would favour some values.
    std::uint32_t below(std::uint32_t n) override {
        if (state_.PlayerNo != player_ || state_.MoveNo != round_) [[unlikely]]
            newTurn();
        const bool die = n == kDie;
        std::uint32_t& drawn = die ? diceDrawn_ : othersDrawn_;
        // The die's threshold is a constant; the other draws' (a random player's move
        // scores) is kept rather than divided out at every draw.
        if (!die && n != othersN_) [[unlikely]] {
            othersN_ = n;
            othersThreshold_ = -n % n;
        }
        const std::uint32_t threshold = die ? kDieThreshold : othersThreshold_;
        for (;;) {
            const std::uint64_t key = mixSeed(turn_, std::uint64_t{die} << 32 | drawn++);
            const std::uint64_t m = (key >> 32) * n;
            if (static_cast<std::uint32_t>(m) >= threshold)
                return static_cast<std::uint32_t>(m >> 32);
        }
    }
    // Every game takes its seed from start(), never from the clock.
    void reseedFromClock() override {}
    // Goes on exactly where `other` stands (seed, turn, draws made): for a copy of its
    // game, which then throws what the original would have thrown.
    void continueFrom(const KeyedDice& other) noexcept {
        seed_ = other.seed_;
        player_ = other.player_;
        round_ = other.round_;
        turn_ = other.turn_;
        diceDrawn_ = other.diceDrawn_;
        othersDrawn_ = other.othersDrawn_;
        othersN_ = other.othersN_;
        othersThreshold_ = other.othersThreshold_;
    }

private:
    static constexpr std::uint32_t kDie = 6;
    static constexpr std::uint32_t kDieThreshold = -kDie % kDie;

    void newTurn() noexcept {
        player_ = state_.PlayerNo;
        round_ = state_.MoveNo;
        diceDrawn_ = 0;
        othersDrawn_ = 0;
        turn_ = mixSeed(mixSeed(seed_, static_cast<std::uint64_t>(player_)),
                        static_cast<std::uint64_t>(round_));
    }

    const GameState& state_;
    std::uint64_t seed_ = 0;
    std::int32_t player_ = -1;
    std::int64_t round_ = 0;
    std::uint64_t turn_ = 0;  // the key of this seat's turn in this round
    std::uint32_t diceDrawn_ = 0;
    std::uint32_t othersDrawn_ = 0;
    std::uint32_t othersN_ = 0;
    std::uint32_t othersThreshold_ = 0;
};

}  // namespace engine
