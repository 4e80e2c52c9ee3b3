#pragma once
// Strategies beyond the window's two. A strategy chooses one of the legal moves of a
// throw; random play and the six weights are played by the engine's own turn step, every
// other kind through the engine's choice seam by a MoveChooser. A kind is named by a spec
// text (see strategy_text.h), which is also how it crosses to other processes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/game.h"

namespace experiment {

// The value of a position for every player: its expected points from here. What ends a
// cut playout, and what a learned model provides.
class PositionValue {
public:
    virtual ~PositionValue() = default;
    // values[p] for p = 1..PlayerCount; players who have finished get their Result.
    virtual void values(const engine::GameState& state,
                        engine::PerPlayer<double>& values) const = 0;
};

// Chooses moves for one board (one thread); may keep scratch space between decisions.
class MoveChooser {
public:
    virtual ~MoveChooser() = default;
    // The index (0..count-1) of the move PlayerNo plays among choice.moves (count >= 2).
    // `key` comes from the game's seed and the decision's number: it is the chooser's only
    // source of chance, so a game plays alike on any thread of any process. `stop` (null:
    // never) set asks for an answer at once: a game in which it was set is not counted, so
    // any legal move will do, and a chooser that thinks long (playouts, another program)
    // looks at it as it goes.
    virtual std::int32_t choose(const engine::GameState& state, const engine::Game::Choice& choice,
                                std::uint64_t key, const std::atomic<bool>* stop) = 0;

    // Choosers that answer many boards' choices at once (another program, behind a pipe)
    // are given up to boards() boards of one thread, numbered 0.., each told of its new
    // games and asked for all pending choices together; the others play one board.
    struct BoardChoice {
        std::int32_t board = 0;
        const engine::GameState* state = nullptr;
        const engine::Game::Choice* choice = nullptr;
        std::uint64_t key = 0;
    };
    virtual std::int32_t boards() const { return 1; }
    // A game begins on `board` (its state as newly dealt).
    virtual void newGame(std::int32_t board, const engine::GameState& state) {
        (void)board;
        (void)state;
    }
    // indexes[i] for choices[i], as choose() would give them one by one.
    virtual void chooseAll(std::span<const BoardChoice> choices, std::span<std::int32_t> indexes,
                           const std::atomic<bool>* stop) {
        for (std::size_t i = 0; i < choices.size(); ++i)
            indexes[i] = choose(*choices[i].state, *choices[i].choice, choices[i].key, stop);
    }
};

// A kind of strategy with its settings: immutable, shared by every board that plays it.
class StrategyKind {
public:
    virtual ~StrategyKind() = default;
    // The spec text that parseStrategy reads back into this kind.
    virtual std::string text() const = 0;
    // What the kind plays, for checkpoint keys: its text, and beyond it whatever content
    // the text only names (a model file's checksum), so that a resume after that content
    // changed is refused.
    virtual std::string identity() const { return text(); }
    virtual std::unique_ptr<MoveChooser> makeChooser() const = 0;
    // How this kind values positions, when it knows (a learned model does); null otherwise.
    virtual std::shared_ptr<const PositionValue> positionValue() const { return nullptr; }
};

}  // namespace experiment
