// Dice keyed by seat, round and throw: a seat's luck does not depend on what was drawn
// before or on the move scores of a random player, and every face comes up evenly.

#include "experiment/core/seat_dice.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<std::uint32_t> throwsOfSeat(engine::GameState& s, experiment::SeatDice& dice,
                                        std::int32_t seat, std::int64_t round) {
    s.PlayerNo = seat;
    s.MoveNo = round;
    return {dice.below(6) + 1, dice.below(6) + 1, dice.below(6) + 1};
}

TEST(SeatDice, ASeatThrowsTheSameInARoundWhateverHappenedBefore) {
    engine::GameState a, b;
    experiment::SeatDice plain(a), busy(b);
    plain.start(99);
    busy.start(99);
    const auto expected = throwsOfSeat(a, plain, 3, 17);

    // Other seats and rounds drawing first, and move scores between the throws.
    for (int seat = 1; seat <= 4; ++seat) throwsOfSeat(b, busy, seat, 16);
    b.PlayerNo = 3;
    b.MoveNo = 17;
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 3; ++i) {
        got.push_back(busy.below(6) + 1);
        busy.below(10000);
    }
    EXPECT_EQ(got, expected);

    busy.start(100);  // another seed: other dice
    EXPECT_NE(throwsOfSeat(b, busy, 3, 17), expected);
}

TEST(SeatDice, EveryFaceComesUpEvenly) {
    engine::GameState s;
    experiment::SeatDice dice(s);
    dice.start(5);
    std::array<int, 6> faces{};
    for (int round = 1; round <= 10000; ++round)
        for (int seat = 1; seat <= 6; ++seat) {
            s.PlayerNo = seat;
            s.MoveNo = round;
            ++faces[dice.below(6)];
        }
    // 60 000 throws: 10 000 expected per face, standard deviation about 91.
    for (int count : faces) EXPECT_NEAR(count, 10000, 400);
    for (int i = 0; i < 1000; ++i) EXPECT_LT(dice.below(10000), 10000u);
}

}  // namespace
