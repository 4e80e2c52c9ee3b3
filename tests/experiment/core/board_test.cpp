// The headless board: stepped from decision to decision, on one board or many in one
// thread, a game is exactly the game the engine's turn steps play alone; forced moves are
// asked for only when wanted, and a game ends as over, cut or stopped.

#include "experiment/core/board.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using experiment::Board;

constexpr engine::TMoveValues kWeights[] = {{false, 248, 681, 553, 546, 418, 571},
                                            {false, 100, 50, 300, 200, 60, 600},
                                            {false, 500, 1000, 200, 800, 60, 600}};

engine::PerPlayer<engine::TMoveValues> weights(int players) {
    engine::PerPlayer<engine::TMoveValues> v{};
    for (int p = 1; p <= players; ++p) v[p] = kWeights[p % 3];
    return v;
}

// Rounds and every seat's points of the game on `seed`, each seat by its weights alone.
struct Outcome {
    std::int64_t rounds = 0;
    engine::PerPlayer<double> points{};
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome outcomeOf(const Board& board) {
    Outcome o;
    o.rounds = board.state().AllMoves;
    o.points = board.state().Result;
    return o;
}

Outcome alone(int players, std::uint64_t seed) {
    Board board(players, true);
    board.newGame(seed, weights(players), 1'000'000);
    EXPECT_EQ(board.advance(0, 2, nullptr), Board::Event::Over);
    return outcomeOf(board);
}

TEST(Board, ManyBoardsSteppedToTheirDecisionsInOneThreadPlayTheEnginesGames) {
    // Seats 1 and 3 decide by the same weights they would play by; five boards are
    // brought to their next decision in turn and all answered before any steps on.
    constexpr int kPlayers = 4;
    const Board::Seats deciders = Board::seat(1) | Board::seat(3);
    std::vector<std::unique_ptr<Board>> boards;
    std::vector<std::int64_t> asked(5, 0);
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        boards.push_back(std::make_unique<Board>(kPlayers, true));
        boards.back()->newGame(seed, weights(kPlayers), 1'000'000);
    }
    std::vector<bool> over(5, false);
    for (int left = 5; left > 0;) {
        std::vector<std::size_t> pending;
        for (std::size_t b = 0; b < boards.size(); ++b) {
            if (over[b]) continue;
            const Board::Event e = boards[b]->advance(deciders, 2, nullptr);
            if (e == Board::Event::Decision) {
                const Board::Decision& d = boards[b]->decision();
                EXPECT_TRUE(deciders & Board::seat(boards[b]->state().PlayerNo));
                EXPECT_GE(d.choice.count, 2);
                EXPECT_EQ(d.number, asked[b]++);
                EXPECT_LT(d.step, boards[b]->steps());
                pending.push_back(b);
            } else {
                ASSERT_EQ(e, Board::Event::Over);
                over[b] = true;
                --left;
            }
        }
        for (std::size_t b : pending)
            boards[b]->decide(boards[b]->game().ScoredChoice(boards[b]->decision().choice));
    }
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        EXPECT_EQ(outcomeOf(*boards[seed - 1]), alone(kPlayers, seed)) << "seed " << seed;
        EXPECT_GT(asked[seed - 1], 10) << "seed " << seed;
    }
}

TEST(Board, ForcedMovesAreAskedForOnlyWhenWanted) {
    std::int64_t forced = 0;
    Board board(3, true);
    board.newGame(9, weights(3), 1'000'000);
    while (board.advance(Board::seat(2), 1, nullptr) == Board::Event::Decision) {
        const engine::Game::Choice& choice = board.decision().choice;
        ASSERT_GE(choice.count, 1);
        forced += choice.count == 1;
        board.decide(board.game().ScoredChoice(choice));
    }
    EXPECT_GT(forced, 0);
    EXPECT_EQ(outcomeOf(board), alone(3, 9));
}

TEST(Board, AGameEndsCutPastItsLastRoundAndStoppedWhenTheFlagIsSet) {
    Board board(4, true);
    board.newGame(3, weights(4), 20);
    EXPECT_EQ(board.advance(0, 2, nullptr), Board::Event::Cut);
    EXPECT_EQ(board.state().MoveNo, 21);
    EXPECT_NE(board.state().PlayerNo, 0);

    // 32 random players play for hundreds of millions of rounds: only the stop ends it,
    // at the board's next look at the flag.
    const std::atomic<bool> stop{true};
    Board many(32, true);
    many.newGame(3, engine::PerPlayer<engine::TMoveValues>{}, 1'000'000'000);
    EXPECT_EQ(many.advance(0, 2, &stop), Board::Event::Stopped);
    EXPECT_NE(many.state().PlayerNo, 0);
}

TEST(Board, APositionPlayedOnFromAMoveReplaysOnTheSameSeed) {
    Board board(4, true);
    board.newGame(11, weights(4), 1'000'000);
    ASSERT_EQ(board.advance(Board::seat(2), 2, nullptr), Board::Event::Decision);
    const engine::GameState root = board.state();
    const engine::Game::Choice choice = board.decision().choice;
    const std::int32_t move = board.game().ScoredChoice(choice);

    Board from, again;
    from.continueFrom(root, choice, move, 77, 1'000'000);
    EXPECT_EQ(from.steps(), 1);  // the move carried out
    EXPECT_EQ(from.advance(0, 2, nullptr), Board::Event::Over);
    double total = 0;
    for (int p = 1; p <= 4; ++p) total += from.state().Result[p];
    EXPECT_EQ(total, 6.0);
    again.continueFrom(root, choice, move, 77, 1'000'000);
    EXPECT_EQ(again.advance(0, 2, nullptr), Board::Event::Over);
    EXPECT_EQ(outcomeOf(again), outcomeOf(from));
    EXPECT_EQ(again.steps(), from.steps());
}

}  // namespace
