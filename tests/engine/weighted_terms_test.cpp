// The tabled weighted terms: every entry for every board size and a spread of weights is
// the term computed directly, in extended precision and rounded half to even.

#include "engine/weighted_terms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "board_setup.h"

namespace {

using namespace testing_support;

using engine::TMoveValues;
using engine::WeightedTerms;

// The terms written out as the scoring defines them, independently of the tables:
// long double arithmetic left to right, rounded half to even.
constexpr long double kSixth = 0.16666666666666666667L;

std::int64_t directPosition(int x, int length, int weight) {
    return weight > 0 ? engine::roundHalfEven(static_cast<long double>(x) / (length + 4) * weight)
                      : 0;
}
std::int64_t directHitProgress(int y, int length, int enemyPos) {
    return engine::roundHalfEven(static_cast<long double>(enemyPos) / length * y);
}
std::int64_t directOpponentAhead(int z, int length) {
    return engine::roundHalfEven(static_cast<long double>(z) / (6 * length) * length);
}
std::int64_t directOpponentsAhead(int c, int hitDist) {
    return c == 0 ? 0 : engine::roundHalfEven(c * kSixth * hitDist);
}
std::int64_t directOpponentsBehind(int e, int enemyDist) {
    return engine::roundHalfEven((6 - e) * kSixth * enemyDist);
}

TEST(WeightedTerms, EveryEntryIsTheDirectTermForEveryBoardSizeAndWeight) {
    // Each term gets every weight of the spread, and the terms get different weights at
    // once, so a table built from the wrong weight shows too.
    const int spread[] = {0, 1, 3, 5, 999, 1000};
    constexpr int kSpread = 6;
    WeightedTerms terms;
    for (int players = 2; players <= engine::kMaxPlayers; ++players) {
        const int length = engine::kSectionLength * players;
        for (int r = 0; r < kSpread; ++r) {
            const TMoveValues v{false,
                                spread[r],
                                7,
                                spread[(r + 1) % kSpread],
                                11,
                                spread[(r + 2) % kSpread],
                                spread[(r + 3) % kSpread]};
            terms.compute(v, length);
            ASSERT_TRUE(terms.holds(v, length));
            SCOPED_TRACE(::testing::Message() << players << " players, rotation " << r);
            for (int x = 1; x <= length + engine::kHomeLength; ++x)
                ASSERT_EQ(terms.position(x), directPosition(x, length, v.Position)) << "x " << x;
            for (int y = 1; y <= length; ++y) {
                ASSERT_EQ(terms.hitProgress(y), directHitProgress(y, length, v.EnemyPos))
                    << "y " << y;
                ASSERT_EQ(terms.opponentAhead(y), directOpponentAhead(y, length)) << "z " << y;
            }
            for (int c = 0; c <= 6; ++c) {
                ASSERT_EQ(terms.opponentsAhead(c), directOpponentsAhead(c, v.HitDist)) << c;
                ASSERT_EQ(terms.opponentsBehind(c), directOpponentsBehind(c, v.EnemyDist)) << c;
            }
        }
    }
}

TEST(WeightedTerms, KeepTheRoundingOfTheWrittenArithmetic) {
    WeightedTerms terms;
    terms.compute({false, 1, 0, 1, 0, 1, 0}, 30);
    EXPECT_EQ(terms.position(17), 0) << "17/34 is a half: to even";
    EXPECT_EQ(terms.opponentsAhead(3), 0) << "3 * 1/6 * 1 is a half: to even";
    terms.compute({false, 3, 0, 0, 0, 3, 0}, 30);
    EXPECT_EQ(terms.position(17), 2) << "1.5";
    EXPECT_EQ(terms.opponentsAhead(3), 2) << "1.5";
    // Each opponent's share is z / (6 L) * L, not z / 6: on 5 players the share of
    // progress 15 lies just above 2.5.
    terms.compute({false, 0, 0, 1, 0, 1, 0}, 75);
    EXPECT_EQ(terms.opponentAhead(15), 3);
}

TEST(WeightedTerms, FollowChangesOfTheWeightsAndOfTheBoardSize) {
    // Player 1's figure moving to field 7 of its own section: progress 7.
    const auto score = [](Table& t, engine::TMoveValues v) {
        putOnTrack(t.s, 1, 1, 2);
        t.s.PlayerNo = 1;
        t.s.MoveValues[1] = v;
        return t.game.EvaluateMove(1, t.s.TrackTags[6], 6);
    };
    Table t(2);
    EXPECT_EQ(score(t, weights(100, 0, 0, 0, 0, 0)), 21);  // 7/34 * 100 = 20.59
    EXPECT_EQ(score(t, weights(340, 0, 0, 0, 0, 0)), 70);  // 7/34 * 340
    t.game.BuildBoard(3, engine::kMaxFigures);
    EXPECT_EQ(score(t, weights(340, 0, 0, 0, 0, 0)), 49);  // 7/49 * 340 = 48.57
}

TEST(WeightedTerms, NoOpponentSharesNothing) {
    // The walks ahead index the share by progress 0 for a field without an opponent.
    WeightedTerms terms;
    for (int length : {30, 75, 480}) {
        terms.compute({false, 1000, 1000, 1000, 1000, 1000, 1000}, length);
        EXPECT_EQ(terms.opponentAhead(0), 0) << "L = " << length;
    }
}

TEST(WeightedTerms, ScoresNeverNegativeOnlyForWeightsThatCannotGiveOrWrapBelowZero) {
    constexpr std::int32_t kLargest = std::int32_t{1} << 27;
    struct Case {
        TMoveValues weights;
        bool neverNegative;
    };
    const Case cases[] = {
        {weights(0, 0, 0, 0, 0, 0), true},
        {weights(100, 50, 300, 200, 60, 600), true},
        {weights(1000, 1000, 1000, 1000, 1000, 1000), true},
        {weights(kLargest, kLargest, kLargest, kLargest, kLargest, kLargest), true},
        {weights(-1, 0, 0, 0, 0, 0), false},
        {weights(0, -1, 0, 0, 0, 0), false},
        {weights(0, 0, -1, 0, 0, 0), false},
        {weights(0, 0, 0, -1, 0, 0), false},
        {weights(0, 0, 0, 0, -1, 0), false},
        {weights(0, 0, 0, 0, 0, -600), false},
        {weights(0, 0, 0, kLargest + 1, 0, 0), false},  // a hit could wrap the sum
        {weights(0, 0, 0, 0, 0, std::numeric_limits<std::int32_t>::max()), false},
    };
    for (const auto& c : cases) {
        const TMoveValues& w = c.weights;
        EXPECT_EQ(WeightedTerms::scoresNeverNegative(w), c.neverNegative)
            << w.Position << " " << w.GetHome << " " << w.EnemyPos << " " << w.Hit << " "
            << w.HitDist << " " << w.EnemyDist;
    }
}

}  // namespace
