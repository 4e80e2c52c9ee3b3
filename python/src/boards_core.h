#pragma once
// Many games at once for a learner in Python: every board is brought, inside C++, to the
// learner's next real choice (the throws, the forced moves and the opponents' moves are
// played on the way), so that Python decides for all boards in one call. A board whose
// game ends starts the next game of the run at once. Game g of a run of seed S is the
// batch tool's game g of seed S without rotation: its dice come from mixSeed(S, g).

#include <cstdint>
#include <memory>
#include <vector>

#include "experiment/core/board.h"
#include "experiment/core/run_config.h"
#include "experiment/core/strategy.h"
#include "game_core.h"

namespace tessarix_python {

struct BoardsOptions {
    int count = 1;
    int players = 4;
    std::vector<int> learners;                    // seats 1..N, ascending
    std::vector<experiment::Strategy> opponents;  // one per other seat, in seat order
    std::uint64_t seed = 0;
    bool placement = true;
    std::int64_t maxRounds = experiment::kDefaultMaxRounds;
};

class BoardsCore {
public:
    explicit BoardsCore(BoardsOptions options);

    int count() const noexcept { return options_.count; }
    int players() const noexcept { return options_.players; }
    int learners() const noexcept { return static_cast<int>(options_.learners.size()); }

    // Every board starts a fresh game: board i game i, the next games after them.
    void reset();
    // actions[i] is board i's action at its pending decision (a figure index 0..3). Every
    // action is checked before any board moves. rewards[i * learners + k]: learner k's
    // points on board i when its game ended in this step (0 otherwise); ended[i] 1 when
    // the game ended, 2 when it was cut at its last round, 0 otherwise. The board then
    // stands at the first decision of its next game.
    void checkActions(const std::int64_t* actions) const;
    void step(const std::int64_t* actions, float* rewards, std::uint8_t* ended);

    // What the learner at each board's pending decision sees.
    void masks(bool* out) const noexcept;         // count x kActions
    void features(float* out) const noexcept;     // count x kFeatureCount
    void afterstates(float* out) const noexcept;  // count x kActions x kFeatureCount
    int boardSize() const noexcept;
    void boards(float* out) const noexcept;         // count x boardSize()
    void movers(std::int32_t* out) const noexcept;  // count: the player 0..N-1
    void throws(std::int32_t* out) const noexcept;  // count: the throw 1..6
    void games(std::int64_t* out) const noexcept;   // count: the game of the run played
    std::string text(int board) const;
    std::int64_t gamesStarted() const noexcept { return nextGame_; }
    std::int64_t decisions() const noexcept { return decisions_; }

private:
    struct Slot {
        std::unique_ptr<experiment::Board> board;
        std::uint64_t seed = 0;
        std::int64_t game = 0;  // of the run: 0, 1, ...
    };
    void startGame(Slot& slot);
    // Plays on to the next learner decision; returns Over or Cut when the game ended first.
    experiment::Board::Event toLearner(Slot& slot);
    // The learner index (0..learners-1) of seat p, or -1.
    int learnerOf(int seat) const noexcept { return learnerIndex_[seat]; }

    BoardsOptions options_;
    engine::PerPlayer<engine::TMoveValues> values_{};
    engine::PerPlayer<int> learnerIndex_{};
    experiment::Board::Seats deciders_ = 0;
    experiment::Board::Seats learnerSeats_ = 0;
    engine::PerPlayer<std::unique_ptr<experiment::MoveChooser>> choosers_{};
    std::vector<Slot> slots_;
    std::int64_t nextGame_ = 0;
    std::int64_t decisions_ = 0;
};

}  // namespace tessarix_python
