// The score of a move, term by term.

#include <gtest/gtest.h>

#include "board_setup.h"

namespace {

using namespace testing_support;

// Player 1 of N to move; its figure 1 stands on the track, the others wait unless the
// case empties the start area.
struct Scoring : Table {
    explicit Scoring(int players) : Table(players) {
        s.PlayerNo = 1;
        putOnTrack(s, 1, 1, 2);
    }
    void noneWaiting() {
        putOnTrack(s, 1, 2, 6);
        putOnTrack(s, 1, 3, 7);
        putHome(s, 1, 4, 4, true);
    }
    std::int32_t scoreTrack(engine::TMoveValues v, int index) {
        EXPECT_EQ(checkInvariants(s), "");
        s.MoveValues[1] = v;
        return game.EvaluateMove(1, s.TrackTags[index], index);
    }
    std::int32_t scoreHome(engine::TMoveValues v, int k) {
        EXPECT_EQ(checkInvariants(s), "");
        s.MoveValues[1] = v;
        return game.EvaluateMove(1, home(1, k), k - 1);
    }
};

struct PositionCase {
    int players;
    int weight;
    int index;  // target track index of player 1's move
    int score;
};

TEST(EvaluateMove, PositionRoundsProgressShareHalvesToEven) {
    const PositionCase cases[] = {
        {2, 100, 6, 21},   // field 7 of its own section: 7/34 * 100 = 20.59
        {2, 1, 16, 0},     // field 2 of the other section: 17/34 * 1 = 0.5
        {2, 3, 16, 2},     // 1.5
        {2, 5, 16, 2},     // 2.5
        {2, 0, 16, 0},     // switched off
        {2, -100, 16, 0},  // only a positive weight counts
    };
    for (const auto& c : cases) {
        Scoring t(c.players);
        EXPECT_EQ(t.scoreTrack(weights(c.weight, 0, 0, 0, 0, 0), c.index), c.score)
            << "weight " << c.weight << " index " << c.index;
    }
}

TEST(EvaluateMove, PositionWithTheFullWeightIsTheTargetsProgress) {
    // With the weight L + 4 the term is the progress itself.
    struct Case {
        int players, player, index, homeField, progress;
    };
    const Case cases[] = {
        {4, 3, 6, 0, 37},   // field 7 of section 1 for player 3 of 4
        {4, 3, 0, 2, 62},   // home field 2: 15N + 2
        {2, 2, 15, 0, 1},   // own entry field
        {2, 1, 29, 0, 30},  // last field before the home row
    };
    for (const auto& c : cases) {
        Table t(c.players);
        t.s.PlayerNo = c.player;
        putOnTrack(t.s, c.player, 1, 15 * (c.player - 1) + 3);
        t.s.MoveValues[c.player] = weights(15 * c.players + 4, 0, 0, 0, 0, 0);
        const std::uint32_t target =
            c.homeField ? t.home(c.player, c.homeField) : t.s.TrackTags[c.index];
        EXPECT_EQ(t.game.EvaluateMove(1, target, c.homeField ? c.homeField - 1 : c.index),
                  c.progress)
            << "player " << c.player << " of " << c.players;
    }
}

TEST(EvaluateMove, HomeFieldAddsGetHomeToItsPosition) {
    Scoring t(2);
    EXPECT_EQ(t.scoreHome(weights(340, 50, 0, 0, 0, 0), 2), 370);  // 32/34 * 340 + 50
    EXPECT_EQ(t.scoreHome(weights(0, 50, 0, 0, 0, 0), 1), 50);
    EXPECT_EQ(t.scoreTrack(weights(0, 50, 0, 0, 0, 0), 20), 0);
}

TEST(EvaluateMove, HitAddsItsBonusAndTheVictimsProgressShare) {
    Scoring t(2);
    putOnTrack(t.s, 2, 1, 4);  // field 5 of section 1: 20 fields from player 2's start
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 200, 0, 0), 4), 200);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 300, 200, 0, 0), 4), 400);  // + 300/30 * 20
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 300, 0, 0, 0), 4), 200);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 300, 200, 0, 0), 5), 0);  // nobody to hit
}

TEST(EvaluateMove, HitDistCountsOpponentsFiveAheadOrSixWithNoneWaiting) {
    Scoring t(2);
    putOnTrack(t.s, 2, 1, 13);  // 3 ahead of index 10
    putOnTrack(t.s, 2, 2, 16);  // 6 ahead
    putOnTrack(t.s, 1, 4, 12);  // own figures are passed over
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 60, 0), 10), 10);
    putOnTrack(t.s, 1, 2, 0);
    putOnTrack(t.s, 1, 3, 1);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 60, 0), 10), 20);
}

TEST(EvaluateMove, HitDistOfThreeOpponentsWithWeightOneRoundsHalfToZero) {
    Scoring t(2);
    putOnTrack(t.s, 2, 1, 11);
    putOnTrack(t.s, 2, 2, 12);
    putOnTrack(t.s, 2, 3, 14);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 1, 0), 10), 0);  // 3 * 1/6 * 1 = 0.5
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 3, 0), 10), 2);  // 1.5
}

TEST(EvaluateMove, HitDistWithEnemyPosAddsASixthOfEachOpponentsProgress) {
    Scoring t(3);
    putOnTrack(t.s, 3, 1, 32);  // progress 3 for player 3: 3/270 * 45 = 0.5 -> 0
    putOnTrack(t.s, 2, 1, 35);  // progress 21 for player 2: 3.5 -> 4
    // The weight only switches the look-ahead on; it does not scale the shares.
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 1, 0, 1000, 0), 31), 4);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 1, 0, 0, 0), 31), 0);
}

TEST(EvaluateMove, EnemyDistRewardsFieldsBehindWithoutOpponents) {
    Scoring t(2);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 0, 600), 20), 600);
    putOnTrack(t.s, 2, 1, 18);  // 2 behind
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 0, 600), 20), 500);
    putOnTrack(t.s, 1, 2, 19);  // own figure behind: no threat
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 0, 600), 20), 500);
}

TEST(EvaluateMove, SixthFieldBehindCountsOnlyAnOpponentWithNobodyWaiting) {
    Scoring t(2);
    putOnTrack(t.s, 2, 1, 14);  // exactly 6 behind index 20; player 2 still has 3 waiting
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 0, 600), 20), 600);
    putOnTrack(t.s, 2, 2, 0);
    putOnTrack(t.s, 2, 3, 1);
    putOnTrack(t.s, 2, 4, 5);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 0, 600), 20), 500);
    putOnTrack(t.s, 2, 2, 13);  // 7 behind: never looked at
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 0, 600), 20), 500);
}

TEST(EvaluateMove, LooksAheadAndBehindRoundTheRing) {
    Scoring t(2);  // L = 30; a target at 28 looks ahead at 29, 0, 1, 2, 3 (and 4)
    putOnTrack(t.s, 2, 1, 3);
    putOnTrack(t.s, 2, 2, 4);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 60, 0), 28), 10);
    t.noneWaiting();
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 60, 0), 28), 20);

    Scoring behind(2);  // a target at 1 looks behind at 0, 29, 28, ...
    putOnTrack(behind.s, 2, 1, 27);
    EXPECT_EQ(behind.scoreTrack(weights(0, 0, 0, 0, 0, 600), 1), 500);
}

TEST(EvaluateMove, HomeTargetHasNoOpponentAheadOrBehind) {
    Scoring t(2);
    // Opponents on the track fields just after and before the home row's member
    // indices 0..3 must not count: the home row is off the track.
    putOnTrack(t.s, 2, 1, 0);
    putOnTrack(t.s, 2, 2, 3);
    putOnTrack(t.s, 2, 3, 4);
    putOnTrack(t.s, 2, 4, 29);
    putOnTrack(t.s, 1, 2, 1);
    EXPECT_EQ(t.scoreHome(weights(0, 0, 0, 0, 60, 0), 1), 0);
    EXPECT_EQ(t.scoreHome(weights(0, 0, 1, 0, 60, 0), 1), 0);
    EXPECT_EQ(t.scoreHome(weights(0, 0, 0, 0, 0, 600), 3), 600);
    EXPECT_EQ(t.scoreHome(weights(0, 0, 0, 0, 60, 7), 4), 7);
}

TEST(EvaluateMove, TermsAddUp) {
    Scoring t(2);
    putOnTrack(t.s, 2, 1, 16);  // target: field 2 of section 2, progress 17 for 1, 2 for 2
    putOnTrack(t.s, 2, 2, 18);  // 2 ahead
    putOnTrack(t.s, 2, 3, 13);  // 3 behind
    // Position 17/34 * 100 = 50, Hit 200, EnemyPos 300/30 * 2 = 20,
    // HitDist share of progress 4: 4/180 * 30 = 0.67 -> 1, EnemyDist 5/6 * 600 = 500.
    EXPECT_EQ(t.scoreTrack(weights(100, 50, 300, 200, 60, 600), 16), 50 + 200 + 20 + 1 + 500);
    // With EnemyPos 0 HitDist counts instead: 1/6 * 60 = 10.
    EXPECT_EQ(t.scoreTrack(weights(100, 50, 0, 200, 60, 600), 16), 50 + 200 + 10 + 500);
}

TEST(EvaluateMove, AllWeightsZeroScoresZero) {
    Scoring t(3);
    putOnTrack(t.s, 2, 1, 8);
    EXPECT_EQ(t.scoreTrack(weights(0, 0, 0, 0, 0, 0), 8), 0);
    EXPECT_EQ(t.scoreHome(weights(0, 0, 0, 0, 0, 0), 1), 0);
}

TEST(EvaluateMove, RandomModeDrawsOneScoreFromOneToTenThousand) {
    Scoring t(2);
    t.random.scores({1, 10000, 4711});
    engine::TMoveValues random;  // Random is the default
    EXPECT_EQ(t.scoreTrack(random, 8), 1);
    EXPECT_EQ(t.scoreTrack(random, 8), 10000);
    EXPECT_EQ(t.scoreHome(random, 1), 4711);
    EXPECT_EQ(t.random.remaining(), 0u);
}

TEST(EvaluateMove, FigureOnItsEntryFieldWithOthersWaitingScoresAboveEverything) {
    for (bool random : {true, false}) {
        Scoring t(2);
        putOnTrack(t.s, 1, 2, 0);  // player 1's entry field
        engine::TMoveValues v = weights(1000, 1000, 1000, 1000, 1000, 1000);
        v.Random = random;
        t.s.MoveValues[1] = v;
        EXPECT_EQ(t.game.EvaluateMove(2, t.s.TrackTags[5], 5), 10010);  // no draw either
        t.noneWaiting();
        putOnTrack(t.s, 1, 2, 0);
        putOnTrack(t.s, 1, 4, 7);
        if (random) t.random.scores({77});
        EXPECT_NE(t.game.EvaluateMove(2, t.s.TrackTags[5], 5), 10010) << "nobody waiting";
    }
}

}  // namespace

TEST(EvaluateMove, SeatsWhoseWeightsChangeEveryGameScoreAsOnAFreshBoard) {
    // 32 seats and 40 weight sets handed one seat further round the table each time, as
    // a rotated run does: every seat's weights change every time, and there are more
    // sets than the board keeps tables for.
    Table t(32, false);
    for (int p = 2; p <= 32; p += 3) putOnTrack(t.s, p, 1, (p * 37) % t.s.TrackLength);
    std::vector<engine::TMoveValues> sets;
    for (int i = 0; i < 40; ++i)
        sets.push_back(weights((i * 131) % 1001, (i * 71) % 1001, (i % 3) * 300, (i * 17) % 1001,
                               (i % 4) * 60, (i * 29) % 1001));
    for (int turn = 0; turn < 50; ++turn) {
        for (int p = 1; p <= 32; ++p) t.s.MoveValues[p] = sets[(p + turn) % sets.size()];
        for (int p = 1; p <= 32; ++p) {
            t.s.PlayerNo = p;
            const int target = (p * 53 + turn * 7) % t.s.TrackLength;
            Table fresh(32, false);
            fresh.s = t.s;
            ASSERT_EQ(t.game.EvaluateMove(1, t.s.TrackTags[target], target),
                      fresh.game.EvaluateMove(1, fresh.s.TrackTags[target], target))
                << "turn " << turn << ", seat " << p;
        }
    }
}
