// One turn step: throws, bringing out, the choice of a move, finishing, hitting, and
// what is painted in which order.

#include <gtest/gtest.h>

#include "board_setup.h"

namespace {

using namespace testing_support;
using engine::GameState;
using engine::packTag;
using engine::TFigureRec;

using Calls = std::vector<std::string>;

// Every player scores every move 0, so the lowest figure that can move is taken.
struct Plain : Table {
    explicit Plain(int players, bool shown = true) : Table(players, shown) {
        everyone(weights(0, 0, 0, 0, 0, 0));
    }
    void step(std::initializer_list<int> dice) {
        random.dice(dice);
        game.TurnStep();
        // A draw left over would be taken by the next step and shift its whole script, so each
        // step must use up exactly its own dice. This also proves how many throws the engine made.
        EXPECT_EQ(random.remaining(), 0u) << "not every scripted draw was used";
        EXPECT_EQ(checkInvariants(s), "");
    }
};

TEST(TurnStep, AllAtStartThrowsUpToThreeTimesAndBringsOutOnSix) {
    Plain t(2);
    t.step({3, 5, 6});
    // The calls read as track index and player, then player and number of figures waiting. The six
    // on the third throw brings figure 1 to index 0 and leaves three at start.
    EXPECT_EQ(t.view.calls, (Calls{"dice 3", "dice 5", "dice 6", "track 0 1", "start 1 3"}));
    // rec takes section, field, player and figure. A section has 15 fields, so track index i is
    // field i % 15 + 1 of section i / 15 + 1, and index 0 is field 1 of section 1.
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 1, 1, 1));
    EXPECT_EQ(t.s.TrackTags[0], packTag(rec(1, 1, 1, 1)));
    EXPECT_EQ(t.s.StartCount[1], 3);
    EXPECT_EQ(t.s.PlayerNo, 1) << "a six keeps the turn";

    t.view.calls.clear();
    t.step({4});  // the figure on the entry field moves off it first
    EXPECT_EQ(t.view.calls, (Calls{"dice 4", "track 4 1", "track 0 0"}));
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 5, 1, 1));
    EXPECT_EQ(t.s.PlayerNo, 2);
}

TEST(TurnStep, AllAtStartWithoutSixPassesAfterThreeThrows) {
    Plain t(2);
    const GameState before = t.s;
    t.step({1, 2, 3});
    EXPECT_EQ(t.view.calls, (Calls{"dice 1", "dice 2", "dice 3"}));
    EXPECT_EQ(t.s.TrackTags, before.TrackTags);
    EXPECT_EQ(t.s.Figures, before.Figures);
    EXPECT_EQ(t.s.PlayerNo, 2);
}

TEST(TurnStep, SixBringsFigureOutEvenWhenATrackMoveCouldHit) {
    Plain t(2);
    putOnTrack(t.s, 1, 1, 5);
    // Index 11 is six fields ahead of figure 1, so the six could hit, and the weight for a hit is
    // set to 1000. Bringing out still goes first because it is decided before any move is scored.
    putOnTrack(t.s, 2, 1, 11);
    t.s.MoveValues[1] = weights(0, 0, 0, 1000, 0, 0);
    t.step({6});
    EXPECT_EQ(t.s.Figures[1][2], rec(1, 1, 1, 2)) << "lowest waiting figure comes out";
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 6, 1, 1));
    EXPECT_EQ(t.s.Figures[2][1], rec(1, 12, 2, 1));
    EXPECT_EQ(t.s.PlayerNo, 1);
}

TEST(TurnStep, SixOntoOpponentOnEntryFieldSendsItBack) {
    Plain t(2);
    putOnTrack(t.s, 2, 3, 0);
    t.step({6});
    // Both labels change: player 1 has one figure fewer waiting, and player 2, who had three
    // waiting, gets its fourth back. The mover's own count is painted first.
    EXPECT_EQ(t.view.calls, (Calls{"dice 6", "track 0 1", "start 1 3", "start 2 4"}));
    EXPECT_EQ(t.s.TrackTags[0], packTag(rec(1, 1, 1, 1)));
    // Field 0 means waiting at start. A new game would put this figure in section 2, but after a
    // hit the section stays 1.
    EXPECT_EQ(t.s.Figures[2][3], rec(1, 0, 2, 3)) << "the victim keeps the section it was hit in";
    EXPECT_EQ(t.s.StartCount[2], 4);
}

TEST(TurnStep, SixWithOwnFigureOnEntryFieldMovesItInsteadOfBringingOut) {
    Plain t(2);
    t.everyone(engine::TMoveValues{});  // random players
    putOnTrack(t.s, 1, 1, 0);
    putOnTrack(t.s, 1, 2, 10);
    // One score is scripted although both figures can move: figure 1 on the entry field draws
    // none. The step({6}) below would report a leftover draw.
    t.random.dice({6}).scores({10000});  // figure 2's draw cannot beat 10010
    t.game.TurnStep();
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 7, 1, 1));
    EXPECT_EQ(t.s.Figures[1][2], rec(1, 11, 1, 2));
    EXPECT_EQ(t.s.StartCount[1], 2);
    EXPECT_EQ(t.s.PlayerNo, 1);
    t.step({6});
    EXPECT_EQ(t.s.Figures[1][3], rec(1, 1, 1, 3)) << "now the entry field is free";
}

// A figure on the entry field while others wait moves whatever its number, the other
// figures still drawing their scores (random players) in figure order; when its own
// target is blocked the others compete as usual.
TEST(TurnStep, FigureOnTheEntryFieldMovesFirstWhateverItsNumber) {
    struct Case {
        const char* name;
        engine::TMoveValues values;
        std::vector<std::pair<int, int>> figures;  // figure, track index
        int die;
        std::vector<int> scores;  // the draws expected, in figure order
        int movedFigure, movedTo;
    };
    const engine::TMoveValues random{};
    // In the first case figures 1 and 3 each draw 10000 and still lose to figure 2. In the second
    // the entry figure's target, index 3, is taken by figure 1, so 1 and 4 compete with 10 and 20
    // and figure 4 goes from 24 to 27. In the last the weights make scores negative, which
    // normally rules a move out, yet the entry figure moves.
    const std::vector<Case> cases = {
        {"random, figure 2 on the entry field",
         random,
         {{1, 20}, {2, 0}, {3, 24}},
         3,
         {10000, 10000},
         2,
         3},
        {"random, its target held by figure 1",
         random,
         {{3, 0}, {1, 3}, {4, 24}},
         3,
         {10, 20},
         4,
         27},
        {"weighted, figure 4 on the entry field",
         weights(0, 0, 0, 0, 0, 0),
         {{1, 20}, {4, 0}},
         2,
         {},
         4,
         2},
        {"weighted below no move", weights(0, 0, 0, 0, 0, -600), {{1, 20}, {2, 0}}, 2, {}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(2);
        t.everyone(c.values);
        for (const auto& [figure, index] : c.figures) putOnTrack(t.s, 1, figure, index);
        t.random.dice({c.die});
        for (int score : c.scores) t.random.scores({score});
        t.game.TurnStep();
        EXPECT_EQ(t.random.remaining(), 0u) << "draws made other than the expected ones";
        EXPECT_EQ(engine::tagPlayer(t.s.TrackTags[c.movedTo]), 1);
        EXPECT_EQ(engine::tagFigureNo(t.s.TrackTags[c.movedTo]), c.movedFigure);
        EXPECT_EQ(checkInvariants(t.s), "");
    }
}

TEST(TurnStep, HitSendsTheVictimBackAndPaintsTargetSourceThenLabel) {
    Plain t(2);
    putOnTrack(t.s, 1, 1, 3);
    putOnTrack(t.s, 2, 1, 5);
    t.step({2});
    EXPECT_EQ(t.view.calls, (Calls{"dice 2", "track 5 1", "track 3 0", "start 2 4"}));
    EXPECT_EQ(t.s.TrackTags[5], packTag(rec(1, 6, 1, 1)));
    // An emptied field keeps its own section and field number in the tag; only player and figure
    // become 0.
    EXPECT_EQ(t.s.TrackTags[3], packTag(rec(1, 4, 0, 0)));
    EXPECT_EQ(t.s.Figures[2][1], rec(1, 0, 2, 1));
    EXPECT_EQ(t.s.PlayerNo, 2);

    t.view.calls.clear();
    t.step({1, 1, 1});  // player 2, all at start again, ends the round
    EXPECT_EQ(t.view.calls, (Calls{"dice 1", "dice 1", "dice 1", "moveNo 2"}));
}

TEST(TurnStep, WithDisplayOffChangesTheSameStateAndPaintsNothing) {
    Plain on(2, true), off(2, false);
    for (Plain* t : {&on, &off}) {
        putOnTrack(t->s, 1, 1, 3);
        putOnTrack(t->s, 2, 1, 5);
        putOnTrack(t->s, 2, 2, 0);
        // The script covers a hit by player 1, then player 2 bringing out a figure, clearing its
        // entry field with the second six and making a plain move, and last a move by player 1.
        // Each six keeps the turn, so the dice are not shared out evenly.
        for (int die : {2, 6, 6, 1, 3}) t->step({die});
    }
    EXPECT_EQ(stateDifference(on.s, off.s), "");
    EXPECT_FALSE(on.view.calls.empty());
    EXPECT_TRUE(off.view.calls.empty());
}

TEST(TurnStep, MovesIntoTheHomeRowAndFinishesOnTheInnermostFreeField) {
    // Two players: player 1's figure 1 on field 13 of section 2, its last section.
    struct Case {
        int die;
        bool oneFinished;  // figure 4 already on home field 4
        TFigureRec figure1;
        int homeField;  // where figure 1 ends, 0 if it does not move
        int finishedAfter;
    };
    // From field 13 two steps remain to field 15, so a 3 reaches home field 1 and a 6 home field
    // 4. Home field h is stored as section 0, field 15 + h, and 255 marks a finished figure. With
    // home field 4 taken, 3 is the innermost free one: a 5 finishes there and a 6 goes too far.
    const Case cases[] = {
        {3, false, rec(0, 16, 1, 1), 1, 0},
        {6, false, rec(0, 255, 1, 1), 4, 1},
        {6, true, rec(2, 13, 1, 1), 0, 1},  // beyond the innermost free field
        {5, true, rec(0, 255, 1, 1), 3, 2},
    };
    for (const auto& c : cases) {
        Plain t(2);
        putOnTrack(t.s, 1, 1, 27);
        putOnTrack(t.s, 1, 2, 8);  // nobody waits, so a six moves a figure
        putOnTrack(t.s, 1, 3, 9);
        if (c.oneFinished) {
            putHome(t.s, 1, 4, 4, true);
        } else {
            putOnTrack(t.s, 1, 4, 10);
        }
        t.step({c.die});
        EXPECT_EQ(t.s.Figures[1][1], c.figure1) << "die " << c.die;
        EXPECT_EQ(t.s.FinishedCount[1], c.finishedAfter) << "die " << c.die;
        if (c.homeField) {
            EXPECT_EQ(t.home(1, c.homeField), packTag(c.figure1));
            // Call 0 is the die. The view counts home fields from 0, hence the minus one.
            EXPECT_EQ(t.view.calls.at(1), "home 1 " + std::to_string(c.homeField - 1) + " 1");
            EXPECT_EQ(t.view.calls.at(2), "track 27 0");
        } else {
            // Figure 2 takes the six instead, from index 8 to index 14, which is field 15 of
            // section 1.
            EXPECT_EQ(t.s.Figures[1][2], rec(1, 15, 1, 2)) << "the next figure moves instead";
        }
    }
}

TEST(TurnStep, HomeRowFiguresAreNeverJumpedNorLandedOn) {
    // Figure 1 on home field 1, figure 2 unfinished on home field 3, home field 4 free.
    // Random players, so every possible move draws a score: the draws show which moves
    // the step found.
    struct Case {
        int die;
        std::vector<int> scores;  // one per possible move, in figure order
        TFigureRec figure1, figure2;
        int playerAfter;
    };
    // With a 1 both figures can move, 1 to 2 and 3 to 4, where figure 2 finishes, and the higher
    // draw decides. With a 2 or 3 figure 2 would leave the row and figure 1 is blocked, so no
    // score is drawn and the turn passes after one throw.
    const Case cases[] = {
        {1, {9, 5}, rec(0, 17, 1, 1), rec(0, 18, 1, 2), 2},
        {1, {5, 9}, rec(0, 16, 1, 1), rec(0, 255, 1, 2), 2},
        {2, {}, rec(0, 16, 1, 1), rec(0, 18, 1, 2), 2},  // would land on figure 2
        {3, {}, rec(0, 16, 1, 1), rec(0, 18, 1, 2), 2},  // would jump it
    };
    for (const auto& c : cases) {
        Table t(2);
        putHome(t.s, 1, 1, 1);
        putHome(t.s, 1, 2, 3);
        t.random.dice({c.die});
        for (int v : c.scores) t.random.scores({v});
        t.game.TurnStep();
        EXPECT_EQ(t.random.remaining(), 0u) << "die " << c.die;
        EXPECT_EQ(t.s.Figures[1][1], c.figure1) << "die " << c.die;
        EXPECT_EQ(t.s.Figures[1][2], c.figure2) << "die " << c.die;
        EXPECT_EQ(t.s.PlayerNo, c.playerAfter);
        EXPECT_EQ(checkInvariants(t.s), "");
    }
}

TEST(TurnStep, HomeRowPaintsTargetThenSourceWithinTheRow) {
    Plain t(2);
    putHome(t.s, 1, 1, 1);
    t.step({2});
    EXPECT_EQ(t.view.calls, (Calls{"dice 2", "home 1 2 1", "home 1 0 0"}));
    EXPECT_EQ(t.home(1, 1), packTag(rec(0, 16, 0, 0)));
    EXPECT_EQ(t.home(1, 3), packTag(rec(0, 18, 1, 1)));
}

TEST(TurnStep, OnlyTheLastSectionLeadsIntoTheHomeRow) {
    Plain t(3);
    putOnTrack(t.s, 1, 1, 14);  // field 15 of section 1
    t.step({4});
    EXPECT_EQ(t.s.Figures[1][1], rec(2, 4, 1, 1));
    EXPECT_EQ(t.s.TrackTags[18], packTag(rec(2, 4, 1, 1)));
}

TEST(TurnStep, TrackWrapsFromTheLastFieldToTheFirst) {
    Plain t(3);
    t.s.PlayerNo = 2;
    // Three players make 45 fields: 43 + 4 = 47 wraps to index 2, field 3 of section 1.
    putOnTrack(t.s, 2, 1, 43);
    t.step({4});
    EXPECT_EQ(t.s.Figures[2][1], rec(1, 3, 2, 1));
}

TEST(TurnStep, NeverLandsOnItsOwnFigureButPassesIt) {
    Plain t(2);
    putOnTrack(t.s, 1, 1, 3);
    putOnTrack(t.s, 1, 2, 5);
    t.step({2});
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 4, 1, 1));
    EXPECT_EQ(t.s.Figures[1][2], rec(1, 8, 1, 2)) << "figure 1 could not land on figure 2";
    // The 2 passed the turn to player 2, so it is handed back by hand. Figure 1 now goes from
    // index 3 to 8, past figure 2 on index 7.
    t.s.PlayerNo = 1;
    t.step({5});
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 9, 1, 1)) << "passing an own figure is allowed";
}

TEST(TurnStep, StrictlyHigherScoreWinsSoTiesGoToTheLowerFigure) {
    struct Case {
        int first, second;
        int moved;
    };
    for (const Case c : {Case{50, 50, 1}, Case{50, 51, 2}, Case{51, 50, 1}}) {
        Table t(2);
        putOnTrack(t.s, 1, 1, 3);
        putOnTrack(t.s, 1, 2, 10);
        t.random.dice({2}).scores({c.first, c.second});
        t.game.TurnStep();
        const int index = c.moved == 1 ? 5 : 12;
        EXPECT_EQ(engine::tagFigureNo(t.s.TrackTags[index]), c.moved);
    }
}

TEST(TurnStep, NegativeScoresAreNeverTaken) {
    Plain t(2);
    putOnTrack(t.s, 1, 1, 3);
    // The negative last weight pulls the only possible move below zero, so the figure stays where
    // it is and the turn passes as if nothing could move.
    t.s.MoveValues[1] = weights(0, 0, 0, 0, 0, -600);
    t.step({2});
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 4, 1, 1));
    EXPECT_EQ(t.s.PlayerNo, 2);
}

TEST(TurnStep, SixKeepsTheTurnWithOrWithoutAMove) {
    Plain t(2);
    putOnTrack(t.s, 1, 1, 3);
    // Figures 2, 3 and 4 fill home fields 4, 3 and 2. With nobody waiting at start, the six has to
    // move figure 1 on the track.
    for (int f = 2; f <= 4; ++f) putHome(t.s, 1, f, 6 - f, true);
    t.step({6});
    EXPECT_EQ(t.s.Figures[1][1], rec(1, 10, 1, 1));
    EXPECT_EQ(t.s.PlayerNo, 1);

    Plain done(2);
    for (int f = 1; f <= 4; ++f) putHome(done.s, 1, f, 5 - f, true);
    done.step({1, 2, 6});  // everything finished counts as all at start: three throws
    EXPECT_EQ(done.view.calls, (Calls{"dice 1", "dice 2", "dice 6"}));
    EXPECT_EQ(done.s.PlayerNo, 1);
    done.step({1, 2, 3});
    EXPECT_EQ(done.s.PlayerNo, 2);
    // Finishing is scored when the turn passes, so the result is read after the throws without a
    // six.
    EXPECT_EQ(done.s.Result[1], 1);
}

TEST(TurnStep, DoesNothingOnceTheSeriesHasEnded) {
    Plain t(2);
    // Player 0 and round 0 together are the state that the end of a series leaves behind.
    t.s.PlayerNo = 0;
    t.s.MoveNo = 0;
    const GameState before = t.s;
    t.step({});  // any draw would fail the script
    EXPECT_EQ(stateDifference(before, t.s), "");
    EXPECT_TRUE(t.view.calls.empty());
}

}  // namespace
