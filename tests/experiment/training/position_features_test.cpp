// The features of a position as a learned evaluation sees it: the same for every seat,
// and the position after a move as the engine plays it.

#include "experiment/model/position_features.h"

#include <gtest/gtest.h>

#include "engine/position.h"
#include "experiment/players/net_strategy.h"
#include "experiment/training/network_fitting.h"
#include "testing/seeded_series.h"

namespace {

using experiment::NetPosition;
using testing_support::SeededSeries;
using testing_support::SeriesPlan;

// The same position with every player k seats further on: its figures stand the same
// fields ahead of its own start, on the board turned by k sections.
engine::GameState rotated(const engine::GameState& s, int k) {
    engine::GameState r = s;
    const int n = s.PlayerCount;
    const auto shift = [&](int q) { return (q - 1 + k) % n + 1; };
    for (int q = 1; q <= n; ++q) {
        r.Result[shift(q)] = s.Result[q];
        for (int f = 1; f <= engine::kMaxFigures; ++f) {
            engine::TFigureRec fig = s.Figures[q][f];
            fig.Player = static_cast<std::uint8_t>(shift(q));
            if (fig.FldNo == 0)
                fig.FldArea = static_cast<std::uint8_t>(shift(q));
            else if (fig.FldArea != 0)
                fig.FldArea = static_cast<std::uint8_t>(shift(fig.FldArea));
            r.Figures[shift(q)][f] = fig;
        }
    }
    EXPECT_EQ(engine::placeFigures(r), "");
    return r;
}

TEST(PositionFeatures, AreTheSameForEverySeatOfARotatedPosition) {
    for (const int n : {2, 4, 6}) {
        SeededSeries<> series(SeriesPlan{.players = n, .seed = static_cast<std::uint64_t>(n)});
        int compared = 0;
        for (int step = 0; step < 400 && !series.over(); ++step) {
            series.game.TurnStep();
            if (step % 20 != 0) continue;
            const NetPosition pos = experiment::netPosition(series.s);
            for (int k = 1; k < n; ++k) {
                const NetPosition turned = experiment::netPosition(rotated(series.s, k));
                for (int p = 1; p <= n; ++p) {
                    experiment::Features a, b;
                    experiment::positionFeatures(pos, p, a);
                    experiment::positionFeatures(turned, (p - 1 + k) % n + 1, b);
                    ASSERT_EQ(a, b) << n << " players, step " << step << ", seat " << p;
                    ++compared;
                }
            }
        }
        EXPECT_GT(compared, 0);
    }
}

// What the search player's playouts end with: every player's expected points, the same
// for a seat of the position as for its seat in the rotated one.
TEST(PositionFeatures, ARotatedPositionGetsTheRotatedValues) {
    auto model = std::make_shared<const experiment::ValueModel>(
        experiment::ValueModel{{{4}, 1, 0}, experiment::initialNetwork(16, 5)});
    const experiment::NetKind kind("(test)", model);
    SeededSeries<> series(SeriesPlan{.players = 4, .seed = 11});
    series.play(300);
    ASSERT_FALSE(series.over());
    engine::PerPlayer<double> values{}, turned{};
    kind.positionValue()->values(series.s, values);
    for (int k = 1; k < 4; ++k) {
        engine::GameState r = rotated(series.s, k);
        r.PlayerNo = (series.s.PlayerNo - 1 + k) % 4 + 1;
        kind.positionValue()->values(r, turned);
        for (int p = 1; p <= 4; ++p) {
            EXPECT_EQ(values[p], turned[(p - 1 + k) % 4 + 1]) << "seat " << p << ", turned " << k;
            EXPECT_GE(values[p], 0.0);
            EXPECT_LE(values[p], 3.0);
        }
    }
}

// Every move the engine makes, hits and finishing included, gives the position that
// afterMove predicts from the figure moved and where it arrived.
TEST(PositionFeatures, AfterMoveGivesThePositionTheEngineReaches) {
    engine::TMoveValues weights{false, 248, 681, 553, 546, 418, 571};
    SeededSeries<> series(SeriesPlan{
        .players = 4, .seed = 7, .games = 3, .values = {weights, engine::TMoveValues{}}});
    int moves = 0, hits = 0, finishes = 0;
    while (!series.over()) {
        const NetPosition before = experiment::netPosition(series.s);
        const int p = series.s.PlayerNo;
        const std::int64_t game = series.s.GameNo;
        series.game.TurnStep();
        if (series.s.GameNo != game || series.over()) continue;  // the board was reset
        const NetPosition after = experiment::netPosition(series.s);
        int moved = 0;
        for (int f = 1; f <= engine::kMaxFigures; ++f)
            if (after.progress[p][f - 1] != before.progress[p][f - 1]) moved = f;
        if (moved == 0) continue;
        ++moves;
        const int to = after.progress[p][moved - 1] == experiment::kFinishedProgress
                           ? after.trackLength + engine::kMaxFigures -
                                 static_cast<int>(std::count(before.progress[p].begin(),
                                                             before.progress[p].end(),
                                                             experiment::kFinishedProgress))
                           : after.progress[p][moved - 1];
        const NetPosition predicted = experiment::afterMove(before, p, moved, to, false);
        for (int q = 1; q <= 4; ++q) {
            ASSERT_EQ(predicted.progress[q], after.progress[q]) << "move " << moves;
            hits +=
                q != p && std::count(after.progress[q].begin(), after.progress[q].end(), 0) >
                              std::count(before.progress[q].begin(), before.progress[q].end(), 0);
        }
        finishes += after.progress[p][moved - 1] == experiment::kFinishedProgress;
    }
    EXPECT_GT(hits, 10);
    EXPECT_GT(finishes, 10);
}

// What the features say of a hand-set position: a figure an opponent can reach with a
// two, a figure that can hit with a three, the figures waiting and finished.
TEST(PositionFeatures, NameTheThreatsAndChancesOfAFigure) {
    NetPosition pos;
    pos.players = 2;
    pos.trackLength = 30;
    // Player 1: figure at progress 10 (track index 9), one finished, two waiting.
    pos.progress[1] = {10, experiment::kFinishedProgress, 0, 0};
    // Player 2 (entry at track index 15): progress 23 is index 7, two behind player 1's
    // figure; progress 28 is index 12, three ahead of it.
    pos.progress[2] = {23, 28, 0, 0};
    experiment::Features x;
    experiment::positionFeatures(pos, 1, x);
    EXPECT_FLOAT_EQ(x[0], 1.0f);       // the finished figure leads
    EXPECT_FLOAT_EQ(x[5], 1.0f / 6);   // figure 10: hit by a two
    EXPECT_FLOAT_EQ(x[9], 1.0f / 6);   // figure 10 hits with a three
    EXPECT_FLOAT_EQ(x[12], 0.5f);      // two waiting
    EXPECT_FLOAT_EQ(x[13], 0.25f);     // one finished
    EXPECT_FLOAT_EQ(x[24], 1.0f / 6);  // the next player threatens it
    // Player 2's figure at 28 cannot hit three fields ahead: a three turns it home.
    pos.progress[1][0] = 16;  // index 15, player 2's entry field, three ahead of its 28
    experiment::positionFeatures(pos, 2, x);
    EXPECT_FLOAT_EQ(x[8], 0.0f);
    // Standing on the entry field of a player with figures waiting: a six brings one out.
    experiment::positionFeatures(pos, 1, x);
    EXPECT_FLOAT_EQ(x[5], 1.0f / 6);
}

}  // namespace
