#pragma once
// Chance keyed by where each draw happens: the player whose turn it is, the round, and how
// many draws of the same kind that turn has made, with dice and random move scores apart.
// A seat's luck in a round is then the same in every game on the same seed, whoever sits
// there and whatever was played before, so games that compare players on the same seed
// really share their dice. One shared stream would not: a random player's move scores, or
// a different number of tries for a six, shift every later throw to another seat within a
// few turns. The game calls it directly, as it does its own generator: through the
// interface a draw cost half again as much as the rest of a batch game's turn step.

#include <algorithm>
#include <cstdint>

#include "engine/game_state.h"
#include "engine/random.h"

namespace engine {

// The splitmix64 increment: the step between neighbouring keys.
inline constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

// splitmix64's finaliser: a bijective, well-mixed function of a 64-bit word.
constexpr std::uint64_t mixFinal(std::uint64_t z) noexcept {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The index-th output of the splitmix64 sequence that starts at `seed`: a bijective,
// well-mixed function of the index, so neighbouring keys get unrelated values and any
// key's value is known without computing those before it.
constexpr std::uint64_t mixSeed(std::uint64_t seed, std::uint64_t index) noexcept {
    return mixFinal(seed + (index + 1) * kGoldenGamma);
}

// The key of draw k of a turn is mixSeed(turn, kind << 32 | k), kind 1 for the die and 0
// for the others, and the turn's key mixSeed(mixSeed(seed, seat), round). Kept as they are
// every throw of every stored result stays as it was; what is taken apart is only their
// cost: a seat's part of the turn's key is mixed once a game, not once a turn; the turn
// is followed once a step, not at every draw; and the draws of a turn step on a running
// sum instead of multiplying out their index.
class KeyedDice final : public RandomSource {
public:
    explicit KeyedDice(const GameState& state) : state_(state) {}

    // The seed of the next game; called before the game begins, on the board it is
    // played on (its PlayerCount).
    void start(std::uint64_t gameSeed) noexcept {
        seed_ = gameSeed;
        keyedSeats_ = std::clamp(state_.PlayerCount, 0, kMaxPlayers);
        for (int p = 1; p <= keyedSeats_; ++p)
            seatKeys_[p] = mixSeed(seed_, static_cast<std::uint64_t>(p));
        player_ = -1;
    }
    // Uniform on 0..n-1 for PlayerNo in round MoveNo, without bias.
    std::uint32_t below(std::uint32_t n) override {
        sync(state_.PlayerNo, state_.MoveNo);
        return draw(n);
    }
    // Every game takes its seed from start(), never from the clock.
    void reseedFromClock() override {}
    // Goes on exactly where `other` stands (seed, turn, draws made): for a copy of its
    // game, which then throws what the original would have thrown.
    void continueFrom(const KeyedDice& other) noexcept {
        seed_ = other.seed_;
        player_ = other.player_;
        round_ = other.round_;
        keyedSeats_ = other.keyedSeats_;
        seatKeys_ = other.seatKeys_;
        nextDie_ = other.nextDie_;
        nextOther_ = other.nextOther_;
    }

    // Follows the turn to `player` (PlayerNo) and `round` (MoveNo): the game calls it once
    // a turn step, before the step's draws, which then all belong to that seat and round.
    void sync(std::int32_t player, std::int64_t round) noexcept {
        if (player != player_ || round != round_) [[unlikely]]
            newTurn(player, round);
    }
    // below() without looking at whose turn it is: the turn of the last sync().
    std::uint32_t draw(std::uint32_t n) noexcept {
        std::uint64_t& next = n == kDie ? nextDie_ : nextOther_;
        for (;;) {
            const std::uint64_t m = (mixFinal(next) >> 32) * n;
            next += kGoldenGamma;
            // Lemire's rejection of the few keys that would favour some values: a key is
            // kept when the low half reaches -n mod n, which is below n, so the remainder
            // is needed only in the rare case that the low half lies below n.
            const auto low = static_cast<std::uint32_t>(m);
            if (low >= n || low >= -n % n) [[likely]]
                return static_cast<std::uint32_t>(m >> 32);
        }
    }

private:
    static constexpr std::uint32_t kDie = 6;
    // mixSeed's argument for draw 0 of each kind: (index + 1) * gamma on top of the turn's key.
    static constexpr std::uint64_t kFirstDie = ((std::uint64_t{1} << 32) + 1) * kGoldenGamma;
    static constexpr std::uint64_t kFirstOther = kGoldenGamma;

    void newTurn(std::int32_t player, std::int64_t round) noexcept {
        player_ = player;
        round_ = round;
        // A seat beyond the board of start() (a caller that set up no board) is keyed here.
        const std::uint64_t seat =
            static_cast<std::uint32_t>(player - 1) < static_cast<std::uint32_t>(keyedSeats_)
                ? seatKeys_[player]
                : mixSeed(seed_, static_cast<std::uint64_t>(player));
        const std::uint64_t turn = mixSeed(seat, static_cast<std::uint64_t>(round));
        nextDie_ = turn + kFirstDie;
        nextOther_ = turn + kFirstOther;
    }

    const GameState& state_;
    std::uint64_t seed_ = 0;
    std::int32_t player_ = -1;
    std::int64_t round_ = 0;
    // mixSeed(seed, p) of seats 1..keyedSeats_.
    std::int32_t keyedSeats_ = 0;
    PerPlayer<std::uint64_t> seatKeys_{};
    // The argument of the finaliser for the next draw of each kind in this turn.
    std::uint64_t nextDie_ = 0;
    std::uint64_t nextOther_ = 0;
};

}  // namespace engine
