// The features of a decision's candidate moves worked out once per decision give the
// values of the full computation to the last bit, and so does the shipped model's value
// of them: for every legal move of real games at every table size, hits, sixes, home
// rows and finished players among them, and for positions play never reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "experiment/core/board.h"
#include "experiment/model/model_file.h"
#include "experiment/model/position_features.h"
#include "experiment/players/net_strategy.h"

namespace {

using experiment::CandidateFeatures;
using experiment::Features;
using experiment::NetPosition;

bool sameBits(const Features& a, const Features& b) {
    return std::memcmp(a.data(), b.data(), sizeof(Features)) == 0;
}

// The model the learned player ships with.
const experiment::ValueNetwork& shippedNetwork() {
    static const experiment::ValueModel model =
        *experiment::readModelFile(TESSARIX_SOURCE_DIR "/models/four-players.net").model;
    return model.network;
}

bool onRing(int x, const NetPosition& pos) { return x >= 1 && x <= pos.trackLength; }

// What the moves compared were: the cases where a shortcut would go wrong first.
struct Seen {
    int moves = 0, hits = 0, sixes = 0, homeRow = 0, finishing = 0, othersOut = 0, selfFinished = 0;
};

// Every candidate of every decision of `games` games of n players (at most `decisions`
// decisions), half the seats on the tuned weights and half at random, the chosen move
// spread over the candidates.
Seen compareGames(int n, int games, int decisions) {
    Seen seen;
    experiment::Board board(n, true);
    engine::PerPlayer<engine::TMoveValues> values{};
    for (int p = 1; p <= n; ++p)
        if (p % 2 == 1) values[p] = {false, 248, 681, 553, 546, 418, 571};
    experiment::Board::Seats all = 0;
    for (int p = 1; p <= n; ++p) all |= experiment::Board::seat(p);
    std::uint64_t pick = 0x9e3779b97f4a7c15u * static_cast<std::uint64_t>(n);
    for (int g = 0; g < games; ++g) {
        board.newGame(static_cast<std::uint64_t>(1000 * n + g), values, 100000);
        while (decisions-- > 0 &&
               board.advance(all, 1, nullptr) == experiment::Board::Event::Decision) {
            const engine::GameState& s = board.state();
            const engine::Game::Choice& choice = board.decision().choice;
            const int p = s.PlayerNo;
            const bool again = choice.die == 6;
            const NetPosition before = experiment::netPosition(s);
            const CandidateFeatures candidates(before, p, again);
            bool othersOut = false;
            for (int q = 1; q <= n; ++q) othersOut |= q != p && s.Result[q] > 0;
            for (int i = 0; i < choice.count; ++i) {
                const engine::Game::Move& m = choice.moves[i];
                const int to = experiment::targetProgress(s, p, m);
                const NetPosition after = experiment::afterMove(before, p, m.figure, to, again);
                Features full, fast;
                experiment::positionFeatures(after, p, full);
                candidates.features(m.figure, to, fast);
                if (!sameBits(full, fast)) {
                    ADD_FAILURE() << n << " players, game " << g << ", seat " << p << ", throw "
                                  << choice.die << ", figure " << m.figure << " to " << to;
                    for (int k = 0; k < experiment::kFeatureCount; ++k)
                        if (full[k] != fast[k])
                            ADD_FAILURE()
                                << "feature " << k << ": " << full[k] << " against " << fast[k];
                    return seen;
                }
                // And the shipped model's value of them, as the learned player plays it.
                const float value = shippedNetwork().value(fast);
                const float general = shippedNetwork().generalValue(full);
                if (std::memcmp(&value, &general, sizeof value) != 0) {
                    ADD_FAILURE() << n << " players, game " << g << ": value " << value
                                  << " against " << general;
                    return seen;
                }
                ++seen.moves;
                seen.sixes += again;
                seen.homeRow += to > before.trackLength;
                seen.finishing += after.progress[p][m.figure - 1] == experiment::kFinishedProgress;
                seen.othersOut += othersOut;
                seen.selfFinished += s.FinishedCount[p] > 0;
                for (int q = 1; q <= n; ++q)
                    for (int f = 0; f < engine::kMaxFigures; ++f)
                        seen.hits += q != p && onRing(before.progress[q][f], before) &&
                                     after.progress[q][f] == 0;
            }
            pick = pick * 6364136223846793005u + 1442695040888963407u;
            board.decide(static_cast<std::int32_t>((pick >> 33) % choice.count));
        }
    }
    return seen;
}

TEST(CandidateFeatures, AreTheFullComputationsToTheLastBitForEveryMoveOfRealGames) {
    struct Case {
        int players, games;
    };
    for (const Case c :
         {Case{2, 30}, Case{3, 20}, Case{4, 15}, Case{5, 10}, Case{6, 8}, Case{7, 6}, Case{8, 5}}) {
        const Seen seen = compareGames(c.players, c.games, 1 << 30);
        SCOPED_TRACE(testing::Message() << c.players << " players");
        EXPECT_GT(seen.moves, 1000);
        EXPECT_GT(seen.hits, 20);
        EXPECT_GT(seen.sixes, 100);
        EXPECT_GT(seen.homeRow, 50);
        EXPECT_GT(seen.finishing, 10);
        EXPECT_GT(seen.selfFinished, 100);
        if (c.players > 2) {
            EXPECT_GT(seen.othersOut, 50);
        }
    }
    // The largest table, its longest track and most figures, for the start of a game.
    const Seen largest = compareGames(engine::kMaxPlayers, 1, 4000);
    EXPECT_GT(largest.moves, 4000);
    EXPECT_GT(largest.hits, 20);
}

// Positions no game reaches: two others on one field, and everybody else finished.
TEST(CandidateFeatures, AreTheFullComputationsWherePlayNeverGoes) {
    NetPosition pos;
    pos.players = 3;
    pos.trackLength = 45;
    pos.progress[1] = {5, 0, 0, 44};
    pos.progress[2] = {40, 0, 0, 0};  // track index 15 + 39 = 9 (mod 45)
    pos.progress[3] = {25, 0, 0, 0};  // track index 30 + 24 = 9 too
    // On, onto the shared field (both hit), out with a six, into the home row, finished.
    const int moves[][2] = {{1, 7}, {1, 10}, {2, 1}, {4, 46}, {4, 49}};
    for (const bool again : {false, true}) {
        const CandidateFeatures candidates(pos, 1, again);
        for (const auto& m : moves) {
            Features full, fast;
            experiment::positionFeatures(experiment::afterMove(pos, 1, m[0], m[1], again), 1, full);
            candidates.features(m[0], m[1], fast);
            EXPECT_TRUE(sameBits(full, fast)) << "figure " << m[0] << " to " << m[1];
        }
    }
    // The others all finished: nobody is next, nothing threatens.
    const std::int16_t done = experiment::kFinishedProgress;
    pos.progress[2] = {done, done, done, done};
    pos.progress[3] = {done, done, done, done};
    const CandidateFeatures alone(pos, 1, false);
    for (const auto& m : moves) {
        Features full, fast;
        experiment::positionFeatures(experiment::afterMove(pos, 1, m[0], m[1], false), 1, full);
        alone.features(m[0], m[1], fast);
        EXPECT_TRUE(sameBits(full, fast)) << "figure " << m[0] << " to " << m[1];
    }
}

}  // namespace
