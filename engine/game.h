#pragma once
// The rules: board construction, dice, turn step, move evaluation, turn order,
// games and series, on a GameState, reporting to a GameView.

#include <cstdint>

#include "engine/clock.h"
#include "engine/default_random.h"
#include "engine/game_state.h"
#include "engine/game_view.h"
#include "engine/random.h"

namespace engine {

class Game {
public:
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
    std::int32_t RollDice();
    void TurnStep();  // does nothing while PlayerNo is 0
    // The score of moving figure `figure` of PlayerNo onto the field whose tag word
    // (before the move) is `target`; `targetIndex` is the track index, or the member
    // 0..3 of the home row for a home field.
    std::int32_t EvaluateMove(std::int32_t figure, std::uint32_t target, std::int32_t targetIndex) {
        const int p = s_.PlayerNo;
        const TFigureRec r = s_.Figures[p][figure];
        if (r.FldArea == p && r.FldNo == 1 && s_.StartCount[p] > 0) return kEntryFieldScore;
        if (s_.MoveValues[p].Random) return static_cast<std::int32_t>(draw(kRandomScoreRange)) + 1;
        return weightedScore(target, targetIndex);
    }
    // Passes the turn; returns the new PlayerNo, 0 when the series has just ended.
    std::int32_t NextPlayer();
    void NewGame();
    void NewSeries();

private:
    // A uniform draw from 0..n-1. The program's own generator is called directly, so
    // the turn step's draws cost no virtual call; any other source (scripted dice) is
    // asked through the interface.
    std::uint32_t draw(std::uint32_t n) {
        return defaultRandom_ ? defaultRandom_->below(n) : random_.below(n);
    }
    // The sum of the weighted terms for a move of PlayerNo onto the field with tag word
    // `target` (see EvaluateMove).
    std::int32_t weightedScore(std::uint32_t target, std::int32_t targetIndex) const;
    // Tags, records and counts of an empty board for the current PlayerCount and
    // FigureCount; what BuildBoard and a game without display have in common.
    void resetBoard();
    // The first player from `from` on who is still in the game (N + 1 if none).
    std::int32_t skipFinished(std::int32_t from) const noexcept;
    std::int32_t endGame(std::int32_t stillPlaying);

    GameState& s_;
    GameView& view_;
    RandomSource& random_;
    DefaultRandom* defaultRandom_;  // random_ when it is the program's own generator
    const Clock& clock_;
};

}  // namespace engine
