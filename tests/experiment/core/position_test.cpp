// The position a player is shown: taken from real games at every choice it reads back
// from its text unchanged and places onto a board with the game's own tags and counts;
// bad texts are refused with the reason.

#include "experiment/core/position.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/seeded_series.h"

namespace {

using experiment::FigurePlace;
using experiment::parsePosition;
using experiment::Position;
using experiment::positionText;

// Plays random games of `players` through the choice seam, choosing by the seed's draws,
// and calls check(state, choice) at every choice of two or more moves.
template <class Check>
void everyChoice(int players, std::uint64_t seed, int games, Check check) {
    testing_support::SeriesPlan plan;
    plan.players = players;
    plan.seed = seed;
    plan.games = games;
    testing_support::SeededSeries<> series(plan);
    // A reference to the series' own state, so the loop condition and the check see each move as
    // soon as it is made.
    engine::GameState& s = series.s;
    while (s.PlayerNo != 0) {
        const engine::Game::Choice choice = series.game.BeginChoice();
        // With no move to choose there is no index to draw, so the turn goes on without EndChoice.
        if (choice.count == 0) continue;
        // The check has to run before EndChoice, while the state is still the one the moves were
        // offered in. A single move is played but not checked.
        if (choice.count > 1) check(s, choice);
        series.game.EndChoice(choice, static_cast<std::int32_t>(series.random.below(
                                          static_cast<std::uint32_t>(choice.count))));
    }
}

TEST(PositionText, EveryChoiceOfRealGamesReadsBackAndPlacesAsTheGameStands) {
    int checked = 0;
    for (const int players : {2, 4, 7}) {
        // The seeds are 42, 44 and 47, so the three player counts play from different draws.
        everyChoice(players, 40 + players, 3, [&](const engine::GameState& s, const auto& choice) {
            const Position p = experiment::positionOf(s, choice);
            const std::string text = positionText(p);
            const experiment::ParsedPosition back = parsePosition(text);
            // A failed ASSERT returns from this lambda alone; the games play on and the later
            // choices are still checked.
            ASSERT_TRUE(back.position) << text << ": " << back.error;
            ASSERT_EQ(*back.position, p) << text;
            ASSERT_EQ(text.find_first_of(" \t\r\n"), std::string::npos) << text;

            // The board is made with 2 for 4 and 7 players as well, so the track length compared
            // below has to come from placePosition and not from the board it was given.
            engine::GameState placed = testing_support::freshBoard(2);
            ASSERT_EQ(experiment::placePosition(*back.position, placed), "");
            ASSERT_EQ(placed.TrackLength, s.TrackLength);
            for (int i = 0; i < s.TrackLength; ++i) ASSERT_EQ(placed.TrackTags[i], s.TrackTags[i]);
            // Seats count from 1. The mask keeps the low 24 bits of a home tag, so tags that
            // differ only above them pass as equal.
            for (int q = 1; q <= players; ++q) {
                // Which finished figure fills which home field is not part of a position.
                for (int k = 0; k < engine::kMaxFigures; ++k)
                    ASSERT_EQ(placed.HomeTags[q][k] & 0xFFFFFF, s.HomeTags[q][k] & 0xFFFFFF)
                        << text;
                ASSERT_EQ(placed.StartCount[q], s.StartCount[q]) << text;
                ASSERT_EQ(placed.FinishedCount[q], s.FinishedCount[q]) << text;
            }
            // Reading the placed board again with the game's own choice also covers what the
            // comparisons above leave out, such as the round, the mover and the throw.
            ASSERT_EQ(experiment::positionOf(placed, choice), p);
            ++checked;
        });
    }
    // The assertions sit in a callback, so without this count a series that offered no choices
    // would pass unnoticed.
    EXPECT_GT(checked, 300);
}

TEST(PositionText, TheWrittenExampleMeansWhatItSays) {
    // The parts in order are the version, 4 players, 4 figures each, round 12, seat 2 to move, a
    // throw of 5, the figures seat by seat between slashes, and the moves.
    const auto parsed = parsePosition("pos1;4;4;12;2;5;s,s,0,h1/17,s,s,f/s,s,s,s/s,s,s,s;1:22");
    ASSERT_TRUE(parsed.position) << parsed.error;
    const Position& p = *parsed.position;
    EXPECT_EQ(p.players, 4);
    EXPECT_EQ(p.round, 12);
    EXPECT_EQ(p.mover, 2);
    EXPECT_EQ(p.thrown, 5);
    using Area = FigurePlace::Area;
    // Places are indexed by seat from 1 but by figure from 0, so this is the third figure of seat
    // 1.
    EXPECT_EQ(p.places[1][2], (FigurePlace{Area::Track, 0}));
    EXPECT_EQ(p.places[1][3], (FigurePlace{Area::Home, 1}));
    EXPECT_EQ(p.places[2][3], (FigurePlace{Area::Finished, 0}));
    ASSERT_EQ(p.moveCount, 1);
    // A move names its figure from 1: figure 1 of seat 2 is places[2][0], which goes from field 17
    // by 5 to field 22.
    EXPECT_EQ(p.moves[0], (experiment::PositionMove{1, {Area::Track, 22}}));
    // Seat 2 enters at track field 15: field 17 is its third.
    EXPECT_EQ(experiment::progressOf(p, 2, p.places[2][0]), 3);
    // Four players have a track of 60 fields, 15 a seat, and the home row counts on from there, so
    // home field 1 is 61.
    EXPECT_EQ(experiment::progressOf(p, 1, p.places[1][3]), 61);
}

TEST(PositionText, BadTextsAreRefusedWithTheReason) {
    // Two seats with four figures each at s. The cases that append it get a valid board, so the
    // refusal comes from the parts around it.
    const std::string board = "s,s,s,s/s,s,s,s";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"", "does not begin with pos1"},
        {"pos2;2;4;1;1;6;" + board + ";", "version '2' is not known"},
        {"pos1;2;4;1;1;6;" + board, "not 8"},
        {"pos1;33;4;1;1;6;" + board + ";", "players '33' is not 2..32"},
        {"pos1;2;0;1;1;6;" + board + ";", "figures '0' is not 1..4"},
        {"pos1;2;4;-1;1;6;" + board + ";", "round '-1'"},
        {"pos1;2;4;1;3;6;" + board + ";", "mover '3' is not 0..N (2)"},
        {"pos1;2;4;1;1;7;" + board + ";", "throw '7' is not 0..6"},
        {"pos1;2;4;1;0;6;" + board + ";", "a throw but nobody to move"},
        {"pos1;3;4;1;1;6;" + board + ";", "2 seats of figures for 3 players"},
        {"pos1;2;4;1;1;6;s,s,s/s,s,s,s;", "seat 1 has 3 figures, not 4"},
        {"pos1;2;4;1;1;6;s,s,s,30/s,s,s,s;", "'30' is not s, f, h1..h4 or a track field 0..29"},
        {"pos1;2;4;1;1;6;s,s,s,h5/s,s,s,s;", "'h5' is not"},
        {"pos1;2;4;1;1;6;s,s,s,+3/s,s,s,s;", "'+3' is not"},
        {"pos1;2;4;1;1;6;s,s,s,3/s,3,s,s;",
         "figure 2 of seat 2 stands on track field 3 with figure 4"},
        {"pos1;2;4;1;1;6;h1,h1,s,s/s,s,s,s;", "stands on home field 1 with figure 1"},
        {"pos1;2;4;1;1;6;h3,f,s,s/s,s,s,s;", "home field 3, where it would have finished"},
        {"pos1;2;4;1;1;6;f,f,f,f/s,s,s,s;", "seat 1 is to move but has finished"},
        {"pos1;2;4;1;1;0;s,s,s,3/s,s,s,s;4:9", "moves but no throw"},
        {"pos1;2;4;1;1;6;s,s,s,3/s,s,s,s;4", "'4' is not FIGURE:TARGET"},
        {"pos1;2;4;1;1;6;s,s,s,3/s,s,s,s;1:9", "not where a throw of 6 takes figure 1"},
        {"pos1;2;4;1;1;5;s,s,s,3/s,s,s,s;4:9", "not where a throw of 5 takes figure 4"},
        {"pos1;2;4;1;1;6;s,s,4,3/s,s,s,s;4:9,3:10,3:10", "not in the order of their figures"},
        {"pos1;2;4;1;1;1;s,s,4,3/s,s,s,s;4:4", "lands on the mover's own figure 3"},
        {"pos1;2;4;1;2;4;s,s,s,s/s,s,s,h1;4:h5", "'4:h5' is not FIGURE:TARGET"},
        {"pos1;2;4;1;2;4;s,s,s,s/s,s,f,13;4:h2", "not where a throw of 4 takes figure 4"},
    };
    for (const auto& c : cases) {
        const auto parsed = parsePosition(c.text);
        EXPECT_FALSE(parsed.position) << c.text;
        // The reason needs to be only a part of the message, which may say more as long as it
        // stays on one line.
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos)
            << c.text << "\n  gives: " << parsed.error << "\n  wanted: " << c.reason;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
    // Into the home row and within it, as far as the innermost free field.
    EXPECT_TRUE(parsePosition("pos1;2;4;1;2;2;s,s,s,s/s,s,f,13;4:h1").position);
    // On the two-player track of 30 fields seat 2 enters at 15, so field 13 is its 29th: a throw
    // of 2 makes 31, home field 1, while a throw of 4 makes 33, home field 3, which is why 4:h2 is
    // refused above. Here 2 more from home field 1 reach field 3, next to the finished figure in
    // field 4.
    EXPECT_TRUE(parsePosition("pos1;2;4;1;2;2;s,s,s,s/s,s,f,h1;4:h3").position);
}

}  // namespace
