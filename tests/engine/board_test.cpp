// Tag words, progress, rounding and the construction of a fresh board.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "board_setup.h"

namespace {

using namespace testing_support;
using engine::GameState;
using engine::packTag;
using engine::unpackTag;

TEST(TagWord, PacksAreaNumberPlayerFigureFromTheLowestByteUp) {
    EXPECT_EQ(packTag(rec(1, 2, 3, 4)), 0x04030201u);
    // 255 fills its byte without spilling into the player's, and player 32 shows up as 0x20.
    EXPECT_EQ(packTag(rec(0, 255, 32, 4)), 0x0420FF00u);
    EXPECT_EQ(unpackTag(0x04030201u), rec(1, 2, 3, 4));
    EXPECT_EQ(engine::tagFldArea(0x04030201u), 1);
    EXPECT_EQ(engine::tagFldNo(0x04030201u), 2);
    EXPECT_EQ(engine::tagPlayer(0x04030201u), 3);
    EXPECT_EQ(engine::tagFigureNo(0x04030201u), 4);
}

// Progress is 15 for each whole section between the owner's start and the figure's section,
// counted round the ring, plus the field number. For player 3 of 4 on section 1, two sections lie
// behind (3 and 4), so 2 * 15 + 7 = 37.
TEST(Progress, CountsFieldsFromTheOwnersStartRoundTheRing) {
    // player 3 of 4 on field 7 of section 1
    EXPECT_EQ(engine::trackProgress(1, 3, 7, 4), 37);
    EXPECT_EQ(engine::trackProgress(3, 3, 1, 4), 1);    // own entry field
    EXPECT_EQ(engine::trackProgress(2, 3, 15, 4), 60);  // last field before the home row
    // With two players the ring has 30 fields, so the last one before player 1's home row is 15 +
    // 15.
    EXPECT_EQ(engine::trackProgress(2, 1, 15, 2), 30);
}

TEST(RoundHalfEven, RoundsToNearestAndHalvesToTheEvenNeighbour) {
    // Near 1e15 a half is still exact in the floating type, so the last two large cases are true
    // ties: one stays on the even 1e15, the other goes up to 1e15 + 2.
    const std::pair<long double, std::int64_t> cases[] = {
        {0.5L, 0},       {1.5L, 2},
        {2.5L, 2},       {-0.5L, 0},
        {-1.5L, -2},     {-2.5L, -2},
        {2.4999999L, 2}, {2.5000001L, 3},
        {-7.75L, -8},    {1e15L + 0.5L, 1'000'000'000'000'000},
        {3.0L, 3},       {1e15L + 1.5L, 1'000'000'000'000'002},
    };
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(engine::roundHalfEven(value), rounded) << static_cast<double>(value);
}

TEST(BuildBoard, TwoPlayersGetThirtyAddressedFieldsAndFiguresAtStart) {
    Table t(2);
    const GameState& s = t.s;
    ASSERT_EQ(s.TrackLength, 30);
    // Section and field count from 1 while the index counts from 0: index 15 is section 2, field
    // 1.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(s.TrackTags[i], packTag(rec(i / 15 + 1, i % 15 + 1, 0, 0)));
    EXPECT_EQ(s.TrackTags[0], packTag(rec(1, 1, 0, 0)));
    EXPECT_EQ(s.TrackTags[29], packTag(rec(2, 15, 0, 0)));
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(s.StartCount[p], 4);
        EXPECT_EQ(s.FinishedCount[p], 0);
        for (int k = 1; k <= 4; ++k) {
            // Home fields carry area 0 and continue the numbering after the 15 track fields, so k
            // = 1..4 gives 16..19.
            EXPECT_EQ(t.home(p, k), packTag(rec(0, 15 + k, 0, 0)));
            // Field number 0 marks a figure waiting at the start, as track fields begin at 1.
            EXPECT_EQ(s.Figures[p][k], rec(p, 0, p, k));
        }
    }
    EXPECT_EQ(s.PlayerNo, 1);
    EXPECT_EQ(checkInvariants(s), "");
}

TEST(BuildBoard, ResetsMoveNumberAndTellsTheView) {
    GameState s;
    testing_support::RecordingView view;
    testing_support::ScriptedRandom random;
    testing_support::FakeClock clock;
    engine::Game game(s, view, random, clock);
    // Both values differ from the ones expected below, so the checks can only pass if BuildBoard
    // writes them.
    s.MoveNo = 17;
    s.PlayerNo = 2;
    game.BuildBoard(3, 4);
    EXPECT_EQ(s.MoveNo, 0);
    EXPECT_EQ(s.PlayerNo, 1);
    EXPECT_EQ(s.PlayerCount, 3);
    EXPECT_EQ(s.FigureCount, 4);
    // Comparing the whole list also fails on a second or additional notification.
    EXPECT_EQ(view.calls, std::vector<std::string>{"boardBuilt 3 4"});
}

TEST(BuildBoard, ThirtyTwoPlayersGetFourHundredEightyFields) {
    Table t(32);
    EXPECT_EQ(t.s.TrackLength, 480);
    EXPECT_EQ(t.s.TrackTags[479], packTag(rec(32, 15, 0, 0)));
    EXPECT_EQ(t.s.Figures[32][4], rec(32, 0, 32, 4));
    EXPECT_EQ(checkInvariants(t.s), "");
}

TEST(BuildBoard, RebuildingClearsThePositionButNotTheSeriesOrHigherPlayers) {
    Table t(4);
    GameState& s = t.s;
    putOnTrack(s, 1, 2, 10);
    putHome(s, 3, 1, 4, true);
    s.Result[4] = 2;
    s.ThisRound[4] = true;
    s.AllResult[3] = 7.5;
    s.StartCount[4] = 3;
    s.GameNo = 5;
    s.AllMoves = 1234;
    s.StartTime = 36500.25;

    // Going from four players to two puts players 3 and 4 out of the game, which separates what is
    // cleared for everyone from what is left alone.
    t.game.BuildBoard(2, 4);

    EXPECT_EQ(s.TrackTags[10], packTag(rec(1, 11, 0, 0)));
    EXPECT_EQ(s.Figures[1][2], rec(1, 0, 1, 2));
    // Player 3 had a finished figure and is now out of the game, yet this count is cleared, unlike
    // the start count of player 4 below.
    EXPECT_EQ(s.FinishedCount[3], 0);
    EXPECT_EQ(s.Figures[3][1], rec(0, 0, 0, 0));  // records beyond N are zero
    EXPECT_EQ(s.StartCount[4], 3);
    EXPECT_EQ(s.Result[4], 2);
    EXPECT_TRUE(s.ThisRound[4]);
    EXPECT_EQ(s.AllResult[3], 7.5);
    EXPECT_EQ(s.GameNo, 5);
    EXPECT_EQ(s.AllMoves, 1234);
    EXPECT_EQ(s.StartTime, 36500.25);
    // The leftover start count of player 4 does not disturb the check on a board of two.
    EXPECT_EQ(checkInvariants(s), "");
}

}  // namespace
