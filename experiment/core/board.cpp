/*
 * Plays one board forward until a deciding seat must choose, or the game ends, passes its last
 * round or is stopped. newGame or continueFrom first sets up the state, the dice and the counters.
 * play() then runs the turn steps, and when it returns a Decision it leaves the open choice in
 * pending_, which decide() must end before play goes on.
 */
#include "experiment/core/board.h"

#include <algorithm>
#include <cassert>

namespace experiment {

// Tables are copied only as far as this board size uses them: with 4 players entries 0..4 are
// overwritten, and what `to` held from entry 5 on stays there.
void copyPosition(const engine::GameState& from, engine::GameState& to) noexcept {
    to.PlayerCount = from.PlayerCount;
    to.FigureCount = from.FigureCount;
    to.TrackLength = from.TrackLength;
    to.PlayerNo = from.PlayerNo;
    to.MoveNo = from.MoveNo;
    to.AllMoves = 0;
    to.GameNo = 1;
    to.Placed = from.Placed;
    to.Shown = false;
    const std::size_t players = static_cast<std::size_t>(from.PlayerCount) + 1;
    std::copy_n(from.Figures.begin(), players, to.Figures.begin());
    std::copy_n(from.StartCount.begin(), players, to.StartCount.begin());
    std::copy_n(from.FinishedCount.begin(), players, to.FinishedCount.begin());
    std::copy_n(from.Result.begin(), players, to.Result.begin());
    std::copy_n(from.ThisRound.begin(), players, to.ThisRound.begin());
    std::copy_n(from.MoveValues.begin(), players, to.MoveValues.begin());
    std::copy_n(from.HomeTags.begin(), players, to.HomeTags.begin());
    std::copy_n(from.TrackTags.begin(), from.TrackLength, to.TrackTags.begin());
}

Board::Board() {
    state_.Shown = false;
    view_.display = false;
    view_.games = 1;  // every game a series of its own: its end leaves PlayerNo and MoveNo 0
}

Board::Board(std::int32_t players, bool placement) : Board() {
    view_.placement = placement;
    game_.BuildBoard(players, engine::kMaxFigures);
}

void Board::newGame(std::uint64_t seed, const engine::PerPlayer<engine::TMoveValues>& values,
                    std::int64_t lastRound) {
    assert(lastRound >= 1);
    dice_.start(seed);
    std::copy_n(values.begin() + 1, state_.PlayerCount, state_.MoveValues.begin() + 1);
    game_.NewSeries();
    lastRound_ = lastRound;
    steps_ = 0;
    decisions_ = 0;
}

void Board::continueFrom(const engine::GameState& position, const engine::Game::Choice& choice,
                         std::int32_t move, std::uint64_t seed, std::int64_t lastRound) {
    copyPosition(position, state_);
    dice_.start(seed);
    // The move is carried out on state_, so the position has to be copied in before this.
    game_.EndChoice(choice, move);
    lastRound_ = lastRound;
    steps_ = 1;
    decisions_ = 0;
}

namespace {

// The watcher of unwatched play: nothing, inlined away.
struct NoWatcher {
    void between(const Board&) noexcept {}
};

}  // namespace

Board::Event Board::advance(Seats deciders, std::int32_t fewest, const std::atomic<bool>* stop) {
    NoWatcher none;
    return play(deciders, fewest, stop, none);
}

Board::Event Board::advanceWatched(Seats deciders, std::int32_t fewest,
                                   const std::atomic<bool>* stop, StepWatcher& watcher) {
    return play(deciders, fewest, stop, watcher);
}

template <class Watcher>
Board::Event Board::play(Seats deciders, std::int32_t fewest, const std::atomic<bool>* stop,
                         Watcher& watcher) {
    // With 0, a throw that allows no move would come back as a Decision for which decide() has no
    // valid index.
    assert(fewest == 1 || fewest == 2);
    // While 1 <= MoveNo <= lastRound: a game that has ended has MoveNo 0, which the
    // unsigned difference turns into the largest number, so one comparison a step tells
    // both ends from play.
    const auto last = static_cast<std::uint64_t>(lastRound_);  // kept apart from the calls
    // With a last round of 100, MoveNo 1 gives 0 and MoveNo 100 gives 99, both below 100; MoveNo
    // 101 gives 100 and ends the loop.
    const auto playing = [&] { return static_cast<std::uint64_t>(state_.MoveNo - 1) < last; };
    for (;;) {
        std::uint32_t left = kStepsBetweenLooks;
        if (deciders == 0) {
            // The window's kinds alone: nothing but the engine's turn steps.
            for (; left > 0 && playing(); --left) {
                watcher.between(*this);
                game_.TurnStep();
            }
            // A game that ends after 40 steps leaves 65496 in `left`, so 40 are added.
            steps_ += kStepsBetweenLooks - left;
        } else {
            for (; left > 0 && playing(); --left) {
                watcher.between(*this);
                if ((deciders & seat(state_.PlayerNo)) == 0) {
                    game_.TurnStep();
                    ++steps_;
                    continue;
                }
                pending_.choice = game_.BeginChoice();
                pending_.step = steps_++;
                if (pending_.choice.count >= fewest) {
                    pending_.number = decisions_++;
                    return Event::Decision;
                }
                // Two cases get here: no move at all, where nothing is carried out, and, with
                // `fewest` 2, a single move, which is played at once.
                if (pending_.choice.count == 1) game_.EndChoice(pending_.choice, 0);
            }
        }
        if (state_.MoveNo == 0) {
            watcher.between(*this);
            return Event::Over;
        }
        if (state_.MoveNo > lastRound_) {
            watcher.between(*this);
            return Event::Cut;
        }
        // Reached only in mid-game after a full 65536 steps, so an ended or cut game is reported
        // as such even when the flag is set.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return Event::Stopped;
    }
}

// Neither counter moves here, since play() counted the step and the decision when it opened the
// choice.
void Board::decide(std::int32_t index) {
    assert(index >= 0 && index < pending_.choice.count);
    game_.EndChoice(pending_.choice, index);
}

}  // namespace experiment
