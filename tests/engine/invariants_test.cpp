// The invariant check names what a damaged board breaks.

#include <gtest/gtest.h>

#include <functional>

#include "board_setup.h"

namespace engine_test {
namespace {

// A valid position of three players with figures on the track, in the home row and
// finished, which each case then damages in one way.
GameState midGame() {
    Table t(3);
    GameState& s = t.s;
    putOnTrack(s, 1, 1, 5);
    putOnTrack(s, 2, 3, 40);
    putHome(s, 1, 2, 1);
    putHome(s, 1, 3, 4, true);
    putHome(s, 3, 1, 4, true);
    putHome(s, 3, 2, 3, true);
    putHome(s, 3, 3, 2);
    return s;
}

TEST(CheckInvariants, AcceptsAValidPosition) { EXPECT_EQ(checkInvariants(midGame()), ""); }

struct Damage {
    const char* what;
    std::function<void(GameState&)> apply;
    const char* named;  // part of the sentence that must name the fault
};

TEST(CheckInvariants, NamesEachKindOfDamage) {
    const Damage cases[] = {
        {"record moved without its tag", [](GameState& s) { s.Figures[1][1].FldNo = 7; },
         "does not name it"},
        {"tag naming a figure at the start",
         [](GameState& s) { s.TrackTags[7] |= packTag(rec(0, 0, 2, 1)); }, "places it elsewhere"},
        {"two figures on one field",
         [](GameState& s) { s.Figures[2][1] = engine::unpackTag(s.TrackTags[5]); },
         "record of figure 1 of player 2"},
        {"start count", [](GameState& s) { s.StartCount[2] += 1; }, "start count"},
        {"finished count", [](GameState& s) { s.FinishedCount[1] = 2; }, "finished"},
        {"tag of a player out of the game",
         [](GameState& s) { s.TrackTags[9] |= packTag(rec(0, 0, 5, 1)); }, "not in the game"},
        {"figure number without a player",
         [](GameState& s) { s.TrackTags[9] |= packTag(rec(0, 0, 0, 2)); }, "but no player"},
        {"track address", [](GameState& s) { s.TrackTags[12] = engine::emptyTrackTag(13); },
         "address"},
        {"opponent in a home row",
         [](GameState& s) { s.HomeTags[1][2] = packTag(rec(0, 18, 2, 1)); }, "figure of player 2"},
        {"finished figure not innermost",
         [](GameState& s) {
             s.HomeTags[1][2] = s.HomeTags[1][3];
             s.HomeTags[1][3] = engine::emptyHomeTag(4);
         },
         "outside the innermost 1"},
        {"finished figure standing nowhere, an unfinished one where it belongs",
         [](GameState& s) {
             putHome(s, 1, 2, 3);
             lift(s, 1, 4);
             s.Figures[1][4] = rec(0, 255, 1, 4);
             s.FinishedCount[1] += 1;
         },
         "home field 3 of player 1 should hold a finished figure"},
        {"finished record the count does not know",
         [](GameState& s) {
             putHome(s, 2, 2, 4);
             s.Figures[2][2].FldNo = 255;
             s.HomeTags[2][3] = packTag(s.Figures[2][2]);
         },
         "finished count"},
        {"finished figure counted twice", [](GameState& s) { s.HomeTags[3][2] = s.HomeTags[3][3]; },
         "second time"},
        {"impossible place", [](GameState& s) { s.Figures[2][3] = rec(0, 200, 2, 3); },
         "impossible place"},
        {"section beyond the board", [](GameState& s) { s.Figures[2][3] = rec(9, 3, 2, 3); },
         "does not exist"},
        {"player count", [](GameState& s) { s.PlayerCount = 40; }, "outside 2..32"},
        {"track length", [](GameState& s) { s.TrackLength = 60; }, "track length"},
        {"player to move", [](GameState& s) { s.PlayerNo = 4; }, "player to move"},
        {"series without a player to move",
         [](GameState& s) {
             s.MoveNo = 3;
             s.PlayerNo = 0;
         },
         "no player is to move"},
        {"negative move number", [](GameState& s) { s.MoveNo = -1; }, "negative"},
    };
    for (const Damage& c : cases) {
        GameState s = midGame();
        c.apply(s);
        const std::string sentence = checkInvariants(s);
        EXPECT_NE(sentence.find(c.named), std::string::npos)
            << c.what << ": got \"" << sentence << "\"";
    }
}

}  // namespace
}  // namespace engine_test
