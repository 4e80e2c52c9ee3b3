/*
 * Turns a game state into flat float arrays in buffers the caller owns. Feature vectors come from
 * netPosition and positionFeatures, for the present board or for the board after each move of a
 * choice, while the board encoding is filled straight from the figure records. No state is kept
 * between calls, so each buffer must have room for the full array its function writes.
 */
#include "observations.h"

#include <algorithm>

#include "experiment/model/position_features.h"
#include "experiment/players/net_strategy.h"

namespace tessarix_python {

using experiment::kFeatureCount;

void writeFeatures(const engine::GameState& state, int seat, float* out) noexcept {
    experiment::Features x;
    experiment::positionFeatures(experiment::netPosition(state), seat, x);
    std::copy(x.begin(), x.end(), out);
}

int boardEncodingSize(int players) noexcept {
    // With sections of 15 and 4 home fields, 4 players need 4 * (60 + 4 + 2) + 6 = 270 floats.
    return players * (engine::kSectionLength * players + engine::kHomeLength + 2) + kFaces;
}

void writeBoardEncoding(const engine::GameState& state, const engine::Game::Choice& choice,
                        int viewer, float* out) noexcept {
    const int n = state.PlayerCount;
    const int length = state.TrackLength;
    // Must agree with the row width in boardEncodingSize, so TrackLength has to equal
    // kSectionLength * PlayerCount.
    const int row = length + engine::kHomeLength + 2;
    std::fill(out, out + boardEncodingSize(n), 0.0f);
    for (int r = 0; r < n; ++r) {
        // Seats count from 1, hence the shift before and after the modulo: with viewer 3 of 4,
        // rows 0 to 3 hold seats 3, 4, 1, 2.
        const int q = (viewer - 1 + r) % n + 1;
        float* cells = out + r * row;
        for (int f = 1; f <= engine::kMaxFigures; ++f) {
            const engine::TFigureRec at = state.Figures[q][f];
            if (at.FldNo == 0) {
                // Figures at the start share one cell, so they add up: two of them give 0.5.
                cells[length + engine::kHomeLength] += 0.25f;
            } else if (at.FldNo == engine::kFinishedFldNo) {
                cells[length + engine::kHomeLength + 1] += 0.25f;
            } else if (at.FldArea == 0) {
                // Home fields are numbered on from kSectionLength, so the first, kSectionLength +
                // 1, lands right behind the track cells.
                cells[length + at.FldNo - engine::kSectionLength - 1] = 1.0f;
            } else {
                int i = engine::kSectionLength * (at.FldArea - 1) + at.FldNo - 1 -
                        engine::kSectionLength * (viewer - 1);
                // Fields in sections before the viewer's wrap round: for viewer 3 of 4, field 1 of
                // area 1 gives -30, then 30.
                if (i < 0) i += length;
                cells[i] = 1.0f;
            }
        }
    }
    if (choice.count > 0 && state.PlayerNo == viewer) out[n * row + choice.die - 1] = 1.0f;
}

void writeAfterstates(const engine::GameState& state, const engine::Game::Choice& choice,
                      float* out) noexcept {
    // Cleared before the early return, so a choice without moves still yields all zeros.
    std::fill(out, out + kActions * kFeatureCount, 0.0f);
    if (choice.count == 0) return;
    const int p = state.PlayerNo;
    // Every move is applied to this same position, not to the result of the one before.
    const experiment::NetPosition before = experiment::netPosition(state);
    experiment::Features x;
    for (int m = 0; m < choice.count; ++m) {
        const engine::Game::Move& move = choice.moves[m];
        experiment::positionFeatures(
            experiment::afterMove(before, p, move.figure,
                                  experiment::targetProgress(state, p, move), choice.die == 6),
            p, x);
        // The row follows the figure, not the move's place in the list: figure 3 fills row 2 even
        // if it is the only move.
        std::copy(x.begin(), x.end(), out + (move.figure - 1) * kFeatureCount);
    }
}

}  // namespace tessarix_python
