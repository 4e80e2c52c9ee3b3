#pragma once
// The game: board construction, dice, turn step, move evaluation, turn order, games
// and series, played on a GameState and reported to a GameView.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/clock.h"
#include "engine/default_random.h"
#include "engine/game_state.h"
#include "engine/game_view.h"
#include "engine/keyed_dice.h"
#include "engine/random.h"
#include "engine/weighted_terms.h"

namespace engine {

class Game {
public:
    // A board field as the turn step names it: a track index, or a member 0..3 of the
    // moving player's home row.
    struct Field {
        std::int32_t index = 0;
        bool home = false;
        friend constexpr bool operator==(const Field&, const Field&) = default;
    };
    // A possible move: which figure, onto which field. Figure 0: no move.
    struct Move {
        std::int32_t figure = 0;
        Field target;
        friend constexpr bool operator==(const Move&, const Move&) = default;
    };
    // The moves among which the player to move chooses after a throw.
    struct Choice {
        std::int32_t die = 0;    // the throw
        std::int32_t count = 0;  // moves[0..count-1], by figure number
        std::array<Move, kMaxFigures> moves{};
    };

    // A figure on its own entry field while others wait scores this, above anything the
    // random mode (at most 10000) or weights within 0..1000 can give.
    static constexpr std::int32_t kEntryFieldScore = 10010;
    static constexpr std::uint32_t kRandomScoreRange = 10000;

    Game(GameState& state, GameView& view, RandomSource& random, const Clock& clock);

    GameState& state() noexcept { return s_; }
    const GameState& state() const noexcept { return s_; }

    // Fresh board for N players (2..32) with F figures (<= 4); tells the view.
    // Also stores N and F as PlayerCount and FigureCount, so the state never
    // describes a board other than the one built.
    void BuildBoard(std::int32_t players, std::int32_t figures);
    // A throw of the die, 1..6, shown while the display is on.
    std::int32_t RollDice() {
        syncDice();
        return rollDie();
    }
    void TurnStep();  // does nothing while PlayerNo is 0
    // The turn step split where a move is chosen, for players who choose otherwise than
    // by a score per move. BeginChoice throws for PlayerNo and plays out whatever leaves
    // nothing to choose (no six to come out, a figure brought out, no possible move); it
    // returns the moves to choose among, none when the step is already over. The rule
    // that clears the own entry field stands above every way of playing: when it applies,
    // that move is the only one offered. EndChoice carries out moves[index] and ends the
    // step. The dice are drawn exactly as TurnStep draws them.
    Choice BeginChoice();
    void EndChoice(const Choice& choice, std::int32_t index);
    // The index among choice.moves (count >= 1) that PlayerNo's move values play, chosen
    // by the turn step's own rule and scores: what the turn step plays for weights (random
    // scores are drawn, one for each move offered); -1 when no move scores above none,
    // which only weights below 0 give.
    std::int32_t ScoredChoice(const Choice& choice);
    // The score of moving figure `figure` of PlayerNo onto the field whose tag word
    // (before the move) is `target`; `targetIndex` is the track index, or the member
    // 0..3 of the home row for a home field.
    std::int32_t EvaluateMove(std::int32_t figure, std::uint32_t target, std::int32_t targetIndex) {
        syncDice();
        const int p = s_.PlayerNo;
        const TFigureRec r = s_.Figures[p][figure];
        // One branch, rarely taken, rather than three that follow where the figures are.
        const bool onEntryField = (r.FldArea == p) & (r.FldNo == 1);
        if (onEntryField & (s_.StartCount[p] > 0)) return kEntryFieldScore;
        return ordinaryScore(target, targetIndex);
    }
    // Passes the turn; returns the new PlayerNo, 0 when the series has just ended.
    // Inline, as is RollDice: the turn step calls both every time.
    std::int32_t NextPlayer() {
        const int p = s_.PlayerNo;
        if (s_.FinishedCount[p] == s_.FigureCount && s_.Result[p] == 0) playerFinished(p);
        s_.PlayerNo = skipFinished(s_.PlayerNo + 1);
        return s_.PlayerNo <= s_.PlayerCount ? s_.PlayerNo : endRound();
    }
    void NewGame();
    void NewSeries();

private:
    // A uniform draw from 0..n-1. The program's own generator (a final class) is
    // called directly, so its draws are inlined into the turn step: 26 to 31 fewer
    // instructions per step and 5 to 10 % more steps per second than the virtual call
    // (4 and 32 random players). Any other source (scripted dice) goes through the
    // interface.
    // The keyed dice of batch games are called directly for the same reason, and follow
    // the turn once a step instead of at every draw: the step's first draw (firstOfStep)
    // brings them to PlayerNo and MoveNo, inside the branch that finds them, so the other
    // sources pay nothing for it.
    template <bool firstOfStep = false>
    std::uint32_t draw(std::uint32_t n) {
        if (defaultRandom_) return defaultRandom_->below(n);
        if (keyedDice_) {
            if constexpr (firstOfStep) keyedDice_->sync(s_.PlayerNo, s_.MoveNo);
            return keyedDice_->draw(n);
        }
        return random_.below(n);
    }
    // Before the draws of a public call that draws.
    void syncDice() noexcept {
        if (keyedDice_) keyedDice_->sync(s_.PlayerNo, s_.MoveNo);
    }
    template <bool firstOfStep = false>
    std::int32_t rollDie() {
        const auto d = static_cast<std::int32_t>(draw<firstOfStep>(6)) + 1;
        if (s_.Shown) view_.showDice(d);
        return d;
    }
    // The score of a move that does not clear the entry field: drawn, or by the weights.
    std::int32_t ordinaryScore(std::uint32_t target, std::int32_t targetIndex) {
        if (s_.MoveValues[s_.PlayerNo].Random)
            return static_cast<std::int32_t>(draw(kRandomScoreRange)) + 1;
        return weightedScore(target, targetIndex);
    }
    std::uint32_t& tagOf(int player, Field field) noexcept {
        return field.home ? s_.HomeTags[player][field.index] : s_.TrackTags[field.index];
    }
    // Turn step parts for player p: a figure onto p's entry field, returning the tag it
    // found there; the best move for the throw d; carrying a move out, returning the
    // target's old tag; an opponent's figure sent home by the tag it was hit on.
    std::uint32_t bringOut(int p);
    // The throws of p's step and what they settle alone: returns the throw when a move
    // is to be looked for, 0 when the step is over. Ending a step: the victim of the move
    // (a tag word naming no occupant when there is none) goes home, and the turn passes
    // unless the throw d was a six.
    std::int32_t openStep(int p);
    void closeStep(int d, std::uint32_t victim);
    Move bestMove(int p, int d);
    // Calls visit(move, clearsEntry) for each move p may make with the throw d, by figure
    // number, except that a move clearing p's entry field while others wait comes last
    // (clearsEntry is std::true_type for it, std::false_type for the others).
    template <class Visit>
    void forEachMove(int p, int d, Visit visit);
    std::uint32_t carryOut(int p, Move move);
    void sendHome(std::uint32_t victim);
    // Paints a field of the board, a home field being one of p's.
    void fill(int p, Field field, std::int32_t colourIndex);
    // The sum of the weighted terms for a move of PlayerNo onto the field with tag word
    // `target` (see EvaluateMove).
    std::int32_t weightedScore(std::uint32_t target, std::int32_t targetIndex);
    // Tags, records and counts of an empty board for the current PlayerCount and
    // FigureCount; what BuildBoard and a game without display have in common.
    void resetBoard();
    // The first player from `from` on who is still in the game (N + 1 if none).
    std::int32_t skipFinished(std::int32_t from) const noexcept {
        while (from <= s_.PlayerCount && s_.Result[from] > 0) ++from;
        return from;
    }
    // NextPlayer's rarer parts: p has just brought its last figure home; the turn has
    // passed the last player (returns the new PlayerNo).
    void playerFinished(std::int32_t p);
    std::int32_t endRound();
    std::int32_t endGame(std::int32_t stillPlaying);

    GameState& s_;
    GameView& view_;
    RandomSource& random_;
    DefaultRandom* defaultRandom_;  // random_ when it is the program's own generator
    KeyedDice* keyedDice_;          // random_ when it is keyed dice
    const Clock& clock_;
    // Tables of weighted terms, one for each set of weights in play, which the seats
    // playing it share: with seats rotated every game, each seat's weights change every
    // game, and a table of a seat's own would be computed anew each time. On the heap: 33
    // tables of a few kilobytes each, one more than seats, so that a seat whose weights
    // are new always finds one that no other seat is using.
    std::unique_ptr<PerPlayer<WeightedTerms>> terms_;
    PerPlayer<std::uint8_t> seatTerms_{};  // the table of each seat's weights, last it played
    // The table of PlayerNo's weights on this board, found or computed.
    WeightedTerms& termsOf(int p, const TMoveValues& weights);
};

}  // namespace engine
