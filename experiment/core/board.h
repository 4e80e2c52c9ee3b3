#pragma once
// One headless board: a game's state, its keyed dice, a clock that stands still and the
// engine's game on them, nothing shown. Batch runs, training and playouts all play on it.
//
// It plays a game on by the engine's own turn steps (the throws, the seats that play by
// their move values, the moves that are forced) until a seat that decides for itself
// faces a choice, and then waits for that decision. So one thread may hold many boards,
// bring each to its next decision and ask for all of them at once.
//
//   board.newGame(seed, values, lastRound);
//   while (board.advance(deciders, 2, stop) == Board::Event::Decision)
//       board.decide(chooserOf(board.state().PlayerNo)->choose(...));

#include <atomic>
#include <cstdint>

#include "engine/clock.h"
#include "engine/game.h"
#include "engine/keyed_dice.h"

namespace experiment {

// The start time of a series only reaches the results log, which no batch game writes.
class StillClock final : public engine::Clock {
public:
    double now() const override { return 0.0; }
};

// Copies what play reads and writes (board size, whose turn, the round, records, tags,
// counts, results, scoring and move values), and nothing of the window: no names, no
// colours. The copy is a series of one game, not shown.
void copyPosition(const engine::GameState& from, engine::GameState& to) noexcept;

// Looks at a board between its turn steps (see Board::advanceWatched): what changed
// since the previous call is the doing of the one step between, by the seat that was
// then to move. It sees every step of the engine's own and every decided one alike.
class Board;
class StepWatcher {
public:
    virtual ~StepWatcher() = default;
    // Before every turn step (PlayerNo of board.state() about to step), and once more
    // when advance finds the game over or cut.
    virtual void between(const Board& board) = 0;
};

class Board {
public:
    // Why advance() returned.
    enum class Event {
        Decision,  // a decider is to choose: see decision()
        Over,      // the game has ended; Result holds every seat's points
        Cut,       // the game has passed its last round
        Stopped,   // the stop flag was seen set (looked at every few ten thousand steps)
    };
    // A choice waiting for a decider.
    struct Decision {
        engine::Game::Choice choice;  // PlayerNo chooses among choice.moves
        std::int64_t number = 0;      // decisions asked before this one in this game
        std::int64_t step = 0;        // turn steps before this one in this game
    };
    // Bit p for seat p (1..32): the seats that decide for themselves.
    using Seats = std::uint64_t;
    static constexpr Seats seat(std::int32_t p) noexcept { return Seats{1} << p; }

    // A board for nothing yet: continueFrom gives it its size.
    Board();
    // A board of N players with four figures each; placement or win-only scoring.
    Board(std::int32_t players, bool placement);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    engine::GameState& state() noexcept { return state_; }
    const engine::GameState& state() const noexcept { return state_; }
    engine::Game& game() noexcept { return game_; }

    // A fresh game on the dice of `seed`, seat p playing values[p] wherever it decides
    // nothing itself; cut once it passes round `lastRound`.
    void newGame(std::uint64_t seed, const engine::PerPlayer<engine::TMoveValues>& values,
                 std::int64_t lastRound);
    // The game from `position` on, PlayerNo there having thrown `choice`: moves[move]
    // carried out (it counts as the game's first step), then the dice of `seed`; cut once
    // it passes round `lastRound`.
    void continueFrom(const engine::GameState& position, const engine::Game::Choice& choice,
                      std::int32_t move, std::uint64_t seed, std::int64_t lastRound);

    // Plays on until a seat of `deciders` faces a choice of at least `fewest` moves (1 or
    // 2: with 2 a forced move is played without asking), or the game ends, is cut or is
    // stopped by `stop` (null: never).
    Event advance(Seats deciders, std::int32_t fewest, const std::atomic<bool>* stop);
    // advance() with `watcher` shown the board between the steps. A path of its own, so
    // that play nobody watches pays nothing for it.
    Event advanceWatched(Seats deciders, std::int32_t fewest, const std::atomic<bool>* stop,
                         StepWatcher& watcher);
    const Decision& decision() const noexcept { return pending_; }
    // Carries out decision().choice.moves[index].
    void decide(std::int32_t index);

    std::int64_t steps() const noexcept { return steps_; }  // turn steps of this game
    // The dice as they stand, for a copy of the game that is to throw what this one will.
    const engine::KeyedDice& dice() const noexcept { return dice_; }

private:
    static constexpr std::uint32_t kStepsBetweenLooks = 1 << 16;

    template <class Watcher>
    Event play(Seats deciders, std::int32_t fewest, const std::atomic<bool>* stop,
               Watcher& watcher);

    engine::GameState state_;
    engine::NullView view_;
    engine::KeyedDice dice_{state_};
    StillClock clock_;
    engine::Game game_{state_, view_, dice_, clock_};
    std::int64_t lastRound_ = 0;
    std::int64_t steps_ = 0;
    std::int64_t decisions_ = 0;
    Decision pending_;
};

}  // namespace experiment
