#include "engine/game.h"

#include <cassert>

namespace engine {

Game::Game(GameState& state, GameView& view, RandomSource& random, const Clock& clock)
    : s_(state),
      view_(view),
      random_(random),
      defaultRandom_(dynamic_cast<DefaultRandom*>(&random)),
      keyedDice_(dynamic_cast<KeyedDice*>(&random)),
      clock_(clock),
      terms_(std::make_unique<PerPlayer<WeightedTerms>>()) {}

void Game::resetBoard() {
    const int n = s_.PlayerCount;
    const int f = s_.FigureCount;
    s_.PlayerNo = 1;
    s_.TrackLength = kSectionLength * n;
    for (auto& figures : s_.Figures) figures.fill(TFigureRec{});
    s_.FinishedCount.fill(0);
    // Every game of a series begins here: section by section rather than by a division
    // per field, and the fields beyond the track cleared in one go.
    s_.TrackTags.fill(0);
    for (int section = 1, i = 0; section <= n; ++section)
        for (int field = 1; field <= kSectionLength; ++field, ++i)
            s_.TrackTags[i] = packTag(
                {static_cast<std::uint8_t>(section), static_cast<std::uint8_t>(field), 0, 0});
    for (auto& row : s_.HomeTags) row.fill(0);
    for (int p = 1; p <= n; ++p) {
        s_.StartCount[p] = f;
        const auto player = static_cast<std::uint8_t>(p);
        for (int k = 1; k <= f; ++k) {
            s_.Figures[p][k] = TFigureRec{player, 0, player, static_cast<std::uint8_t>(k)};
            s_.HomeTags[p][k - 1] = emptyHomeTag(k);
        }
    }
}

void Game::BuildBoard(std::int32_t players, std::int32_t figures) {
    assert(players >= 2 && players <= kMaxPlayers);
    assert(figures >= 0 && figures <= kMaxFigures);
    s_.PlayerCount = players;
    s_.FigureCount = figures;
    s_.MoveNo = 0;
    resetBoard();
    view_.boardBuilt(players, figures);
}

void Game::playerFinished(std::int32_t p) {
    s_.Result[p] = 1;
    if (s_.Placed) {
        s_.ThisRound[p] = true;
    } else {
        s_.PlayerNo = s_.PlayerCount;  // the first to finish wins: end the round at once
    }
}

std::int32_t Game::endRound() {
    const int n = s_.PlayerCount;
    if (s_.Placed) {
        int sameRound = 0;
        for (int q = 1; q <= n; ++q) sameRound += s_.ThisRound[q];
        if (sameRound >= 1) {
            for (int q = 1; q <= n; ++q)
                if (s_.Result[q] > 0 && !s_.ThisRound[q]) s_.Result[q] += sameRound;
        }
        if (sameRound >= 2) {
            // Players finishing together share the places they take between them:
            // on top of their 1 each gets half of the i - 1 places below the best.
            const double share = (sameRound - 1) / 2.0;
            for (int q = 1; q <= n; ++q)
                if (s_.ThisRound[q]) s_.Result[q] += share;
        }
    }
    int stillPlaying = 0;
    for (int q = 1; q <= n; ++q) stillPlaying += s_.Result[q] == 0;
    if (stillPlaying < 2 || (!s_.Placed && stillPlaying < n)) return endGame(stillPlaying);

    s_.MoveNo += 1;
    if (s_.Shown) view_.showMoveNo(s_.MoveNo);
    s_.ThisRound.fill(false);
    s_.PlayerNo = skipFinished(1);
    return s_.PlayerNo;
}

// Scores the game that just ended and begins the next one, or ends the series.
// Returns the new PlayerNo: 1, or 0 after the last game.
std::int32_t Game::endGame(std::int32_t stillPlaying) {
    const int n = s_.PlayerCount;
    if (s_.Placed && stillPlaying == 0) {
        for (int q = 1; q <= n; ++q) s_.Result[q] -= 1;
    }
    s_.AllMoves += s_.MoveNo;
    for (int q = 1; q <= n; ++q) s_.AllResult[q] += s_.Result[q];

    if (view_.gamesToPlay() > s_.GameNo) {
        view_.gameFinished();
        NewGame();
        s_.GameNo += 1;
        view_.gaugeProgress(s_.GameNo - 1);
        return s_.PlayerNo;
    }
    view_.gaugeProgress(s_.GameNo);
    // The series is over whatever the window makes of its end: a failed log write
    // must not leave a series that looks unfinished.
    try {
        view_.seriesEnded();
    } catch (...) {
        s_.MoveNo = 0;
        s_.PlayerNo = 0;
        throw;
    }
    s_.MoveNo = 0;
    s_.PlayerNo = 0;
    return 0;
}

void Game::NewGame() {
    s_.Result.fill(0);
    s_.ThisRound.fill(false);
    s_.Placed = view_.placementChecked();
    if (view_.displayChecked()) {
        BuildBoard(s_.PlayerCount, s_.FigureCount);
        view_.layoutBoard();
    } else {
        resetBoard();  // the view keeps its shapes; only tags, records and counts start afresh
    }
    s_.MoveNo = 1;
    random_.reseedFromClock();
}

void Game::NewSeries() {
    s_.GameNo = 1;
    s_.AllResult.fill(0);
    NewGame();
    view_.seriesBegun();
    view_.gaugeProgress(0);
    s_.StartTime = clock_.now();
    s_.AllMoves = 0;
    view_.deleteSavedGame();
}

}  // namespace engine
