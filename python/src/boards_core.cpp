/*
 * Runs many games side by side for outside learners, who hold some seats while given strategies
 * play the rest. The constructor checks the options and starts the games; between calls every
 * board waits at a learner's decision. step plays one action on each board, lets the opponents
 * answer and replaces a finished game at once, while the reading methods describe the waiting
 * decisions. checkActions must have accepted the actions before step gets them. Seats and figures
 * count from 1 inside and from 0 outside.
 */
#include "boards_core.h"

#include <algorithm>

#include "experiment/core/decision_key.h"
#include "experiment/core/position.h"
#include "experiment/model/position_features.h"

namespace tessarix_python {

namespace {

using experiment::Board;
using experiment::kFeatureCount;

}  // namespace

BoardsCore::BoardsCore(BoardsOptions options) : options_(std::move(options)) {
    const int n = options_.players;
    if (n < 2 || n > engine::kMaxPlayers)
        throw Refusal("players must be 2..32, not " + std::to_string(n));
    if (options_.count < 1)
        throw Refusal("count must be 1 or more boards, not " + std::to_string(options_.count));
    if (options_.maxRounds < 1) throw Refusal("max_rounds must be 1 or more");
    if (options_.learners.empty()) throw Refusal("no learner seat is given");
    learnerIndex_.fill(-1);
    for (std::size_t k = 0; k < options_.learners.size(); ++k) {
        const int seat = options_.learners[k];
        if (seat < 1 || seat > n)
            throw Refusal("a learner seat must be 0.." + std::to_string(n - 1) + ", not " +
                          std::to_string(seat - 1));
        if (learnerIndex_[seat] >= 0)
            throw Refusal("learner seat " + std::to_string(seat - 1) + " is given twice");
        learnerIndex_[seat] = static_cast<int>(k);
        learnerSeats_ |= Board::seat(seat);
    }
    // Cannot wrap below zero, as the learner seats are distinct and within 1..n. With 4 players
    // and 1 learner it is 3, and a single opponent is copied to all three seats.
    const std::size_t others = static_cast<std::size_t>(n) - options_.learners.size();
    if (others > 0 && options_.opponents.size() == 1)
        options_.opponents.resize(others, options_.opponents.front());
    if (options_.opponents.size() != others)
        throw Refusal("opponents must name one strategy for every seat without a learner (" +
                      std::to_string(others) + "), or one for all of them; " +
                      std::to_string(options_.opponents.size()) + " given");
    std::size_t next = 0;
    for (int seat = 1; seat <= n; ++seat) {
        if (learnerIndex_[seat] >= 0) continue;  // values of a seat that decides are unused
        const experiment::Strategy& s = options_.opponents[next++];
        values_[seat] = s.values;
        // A strategy with a kind makes the board stop at its seat's decisions, where toLearner
        // asks its chooser; without one the seat is left to the board and its values.
        if (s.kind) {
            choosers_[seat] = s.kind->makeChooser();
            deciders_ |= Board::seat(seat);
        }
    }
    deciders_ |= learnerSeats_;
    slots_.resize(static_cast<std::size_t>(options_.count));
    for (Slot& slot : slots_) slot.board = std::make_unique<Board>(n, options_.placement);
    reset();
}

void BoardsCore::startGame(Slot& slot) {
    // One counter serves all boards, and the seed comes from the run's seed and this number, so it
    // does not depend on which board plays the game.
    slot.game = nextGame_++;
    slot.seed = engine::mixSeed(options_.seed, static_cast<std::uint64_t>(slot.game));
    slot.board->newGame(slot.seed, values_, options_.maxRounds);
}

// Plays on until a learner must choose or the game stops, answering the opponents' decisions on
// the way.
Board::Event BoardsCore::toLearner(Slot& slot) {
    Board& board = *slot.board;
    for (;;) {
        const Board::Event event = board.advance(deciders_, 2, nullptr);
        if (event != Board::Event::Decision) return event;
        const int p = board.state().PlayerNo;
        if (learnerOf(p) >= 0) return event;
        const Board::Decision& d = board.decision();
        // The boards share a seat's chooser, so the key carries what sets this decision apart: the
        // game's seed and the decision's number.
        board.decide(choosers_[p]->choose(
            board.state(), d.choice,
            experiment::decisionKey(slot.seed, static_cast<std::uint64_t>(d.number)), nullptr));
    }
}

void BoardsCore::reset() {
    nextGame_ = 0;
    // All boards get a first game before any is played on: three boards hold games 0, 1 and 2, and
    // replacements start at 3.
    for (Slot& slot : slots_) startGame(slot);
    for (Slot& slot : slots_) {
        // A game that ends before the learner ever chooses gives it nothing to learn.
        while (toLearner(slot) != Board::Event::Decision) startGame(slot);
    }
}

// Only reads the boards, so a refusal at the last one leaves them all as they were.
void BoardsCore::checkActions(const std::int64_t* actions) const {
    for (int i = 0; i < options_.count; ++i) {
        const engine::Game::Choice& c = slots_[i].board->decision().choice;
        bool legal = false;
        std::string list;
        for (int m = 0; m < c.count; ++m) {
            legal |= c.moves[m].figure - 1 == actions[i];
            list += (m ? ", " : "") + std::to_string(c.moves[m].figure - 1);
        }
        if (!legal)
            throw Refusal("board " + std::to_string(i) + ": action " + std::to_string(actions[i]) +
                          " is not legal there; legal: " + list + " (no board has moved)");
    }
}

void BoardsCore::step(const std::int64_t* actions, float* rewards, std::uint8_t* ended) {
    const int l = learners();
    std::fill(rewards, rewards + static_cast<std::size_t>(options_.count) * l, 0.0f);
    std::fill(ended, ended + options_.count, std::uint8_t{0});
    for (int i = 0; i < options_.count; ++i) {
        Slot& slot = slots_[i];
        Board& board = *slot.board;
        const engine::Game::Choice& c = board.decision().choice;
        // decide takes a place in the move list, not a figure: with figures 2 and 4 legal, action
        // 3 becomes index 1.
        int index = 0;
        while (c.moves[index].figure - 1 != actions[i]) ++index;  // checked before
        board.decide(index);
        ++decisions_;
        Board::Event event = toLearner(slot);
        if (event == Board::Event::Decision) continue;
        // 1 is a game played to its end, 2 one that stopped otherwise, whose rewards stay 0.
        ended[i] = event == Board::Event::Over ? 1 : 2;
        if (event == Board::Event::Over) {
            // Results must be read before startGame reuses the board. Every learner is paid, not
            // just the one who moved: with two learners, board 2 fills rewards 4 and 5.
            for (int seat = 1; seat <= options_.players; ++seat)
                if (learnerOf(seat) >= 0)
                    rewards[i * l + learnerOf(seat)] =
                        static_cast<float>(board.state().Result[seat]);
        }
        // A new game may also stop before a learner chooses; it then uses up a game number and is
        // not reported.
        do {
            startGame(slot);
        } while (toLearner(slot) != Board::Event::Decision);
    }
}

void BoardsCore::masks(bool* out) const noexcept {
    std::fill(out, out + static_cast<std::size_t>(options_.count) * kActions, false);
    for (int i = 0; i < options_.count; ++i) {
        const engine::Game::Choice& c = slots_[i].board->decision().choice;
        // Legal figures 1 and 3 set entries 0 and 2 of the board's row, the numbers that
        // checkActions accepts.
        for (int m = 0; m < c.count; ++m) out[i * kActions + c.moves[m].figure - 1] = true;
    }
}

void BoardsCore::features(float* out) const noexcept {
    for (int i = 0; i < options_.count; ++i) {
        const engine::GameState& s = slots_[i].board->state();
        // Written for the seat to move, so with several learners the point of view can differ from
        // board to board.
        writeFeatures(s, s.PlayerNo, out + static_cast<std::size_t>(i) * kFeatureCount);
    }
}

void BoardsCore::afterstates(float* out) const noexcept {
    for (int i = 0; i < options_.count; ++i)
        writeAfterstates(slots_[i].board->state(), slots_[i].board->decision().choice,
                         out + static_cast<std::size_t>(i) * kActions * kFeatureCount);
}

int BoardsCore::boardSize() const noexcept { return boardEncodingSize(options_.players); }

void BoardsCore::boards(float* out) const noexcept {
    const int size = boardSize();
    for (int i = 0; i < options_.count; ++i) {
        const engine::GameState& s = slots_[i].board->state();
        // Each board takes size floats, and size depends on the number of players.
        writeBoardEncoding(s, slots_[i].board->decision().choice, s.PlayerNo,
                           out + static_cast<std::size_t>(i) * size);
    }
}

void BoardsCore::movers(std::int32_t* out) const noexcept {
    for (int i = 0; i < options_.count; ++i) out[i] = slots_[i].board->state().PlayerNo - 1;
}

void BoardsCore::throws(std::int32_t* out) const noexcept {
    for (int i = 0; i < options_.count; ++i) out[i] = slots_[i].board->decision().choice.die;
}

void BoardsCore::games(std::int64_t* out) const noexcept {
    for (int i = 0; i < options_.count; ++i) out[i] = slots_[i].game;
}

std::string BoardsCore::text(int board) const {
    // The index comes from the caller here, while the other readers go through all boards
    // themselves.
    if (board < 0 || board >= options_.count)
        throw Refusal("board must be 0.." + std::to_string(options_.count - 1) + ", not " +
                      std::to_string(board));
    const Board& b = *slots_[board].board;
    return experiment::positionText(experiment::positionOf(b.state(), b.decision().choice));
}

}  // namespace tessarix_python
