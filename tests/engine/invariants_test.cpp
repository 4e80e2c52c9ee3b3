// The invariant check names what a damaged board breaks.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "board_setup.h"
#include "testing/seeded_series.h"

namespace {

using namespace testing_support;
using engine::GameState;
using engine::packTag;
using engine::TFigureRec;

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
    putHome(s, 3, 3, 1);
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
        {"unfinished figure on the innermost free home field",
         [](GameState& s) { putHome(s, 1, 2, 3); }, "innermost free field"},
    };
    for (const Damage& c : cases) {
        GameState s = midGame();
        c.apply(s);
        const std::string sentence = checkInvariants(s);
        EXPECT_NE(sentence.find(c.named), std::string::npos)
            << c.what << ": got \"" << sentence << "\"";
    }
}

// A home row as what stands on fields 1..4: '.' empty, 'u' an unfinished figure,
// 'f' a finished one.
using HomeRow = std::string;

HomeRow homeRowOf(const GameState& s, int p) {
    HomeRow row;
    for (int m = 0; m < s.FigureCount; ++m) {
        const TFigureRec t = engine::unpackTag(s.HomeTags[p][m]);
        row += t.Player == 0 ? '.' : t.FldNo == engine::kFinishedFldNo ? 'f' : 'u';
    }
    return row;
}

// Every home row that seeded play shows, on boards of two to four players whose
// players score moves into the home row in different ways.
std::set<HomeRow> homeRowsFromPlay() {
    std::set<HomeRow> seen;
    const engine::TMoveValues values[] = {
        engine::TMoveValues{}, weights(100, 50, 300, 200, 60, 600), weights(0, 1000, 0, 0, 0, 0),
        weights(1000, 0, 0, 0, 0, 0)};
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        testing_support::SeriesPlan plan;
        plan.players = 2 + static_cast<int>(seed % 3);
        plan.seed = seed;
        plan.games = 3;
        plan.values.clear();
        for (int p = 1; p <= plan.players; ++p) plan.values.push_back(values[(seed + p) % 4]);
        testing_support::SeededSeries<> series(plan);
        while (!series.over()) {
            series.game.TurnStep();
            EXPECT_EQ(checkInvariants(series.s), "") << "seed " << seed;
            for (int p = 1; p <= plan.players; ++p) seen.insert(homeRowOf(series.s, p));
        }
    }
    return seen;
}

// Whether the check accepts a board whose player 1 has this home row (its other
// figures waiting at the start).
bool accepted(const HomeRow& row) {
    Table t(2);
    int f = 0;
    for (int k = 1; k <= 4; ++k)
        if (row[k - 1] != '.') putHome(t.s, 1, ++f, k, row[k - 1] == 'f');
    return checkInvariants(t.s).empty();
}

TEST(CheckInvariants, AcceptsExactlyTheHomeRowsThatPlayReaches) {
    const std::set<HomeRow> reached = homeRowsFromPlay();
    std::set<HomeRow> acceptedRows;
    for (int code = 0; code < 81; ++code) {
        HomeRow row;
        for (int k = 0, c = code; k < 4; ++k, c /= 3) row += ".uf"[c % 3];
        if (accepted(row)) acceptedRows.insert(row);
    }
    EXPECT_EQ(acceptedRows, reached);
    // Finished figures fill the row from the inside, unfinished ones stand further out
    // than the innermost free field: 8 + 4 + 2 + 1 + 1 rows.
    EXPECT_EQ(acceptedRows.size(), 16u);
}

}  // namespace
