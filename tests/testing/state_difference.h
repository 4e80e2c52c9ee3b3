#pragma once
// The one comparison of game states for every test that asks whether two runs played
// alike, or whether a save, a load or a refused load left a series as it was.

#include <cmath>
#include <string>

#include "engine/game_state.h"

namespace testing_support {

enum class Exactness {
    Exact,
    // What a saved file keeps: the start time and the results to the digits it prints,
    // and of the home rows only whose figures stand there (a load fills them in figure
    // order, play in the order the figures arrive).
    AsSaved,
};

// "" when a and b hold the same series: board size, position (records, tags, start and
// finish counts), whose turn, the counters, the start time, the scoring mode and the
// results; otherwise the names of the fields that differ. Names, colours, move values,
// Shown and InPlaying are settings or window state, not play, and are not compared.
inline std::string stateDifference(const engine::GameState& a, const engine::GameState& b,
                                   Exactness exactness = Exactness::Exact) {
    const bool asSaved = exactness == Exactness::AsSaved;
    // 15 significant digits for the time, 12 decimals for the results; the relative
    // terms cover the double's own rounding of large values.
    const auto closeTime = [&](double x, double y) {
        return asSaved ? std::fabs(x - y) <= std::fabs(x) * 1e-14 : x == y;
    };
    const auto closeResults = [&](const engine::PerPlayer<double>& x,
                                  const engine::PerPlayer<double>& y) {
        for (std::size_t p = 0; p < x.size(); ++p)
            if (asSaved ? !(std::fabs(x[p] - y[p]) <= 5e-13 + std::fabs(x[p]) * 1e-15)
                        : x[p] != y[p])
                return false;
        return true;
    };
    const auto sameHomeRows = [&] {
        if (!asSaved) return a.HomeTags == b.HomeTags;
        for (std::size_t p = 0; p < a.HomeTags.size(); ++p)
            for (std::size_t m = 0; m < a.HomeTags[p].size(); ++m)
                if (engine::tagPlayer(a.HomeTags[p][m]) != engine::tagPlayer(b.HomeTags[p][m]))
                    return false;
        return true;
    };

    std::string differing;
    const auto check = [&](bool same, const char* name) {
        if (same) return;
        if (!differing.empty()) differing += ", ";
        differing += name;
    };
    check(a.PlayerCount == b.PlayerCount, "PlayerCount");
    check(a.FigureCount == b.FigureCount, "FigureCount");
    check(a.TrackLength == b.TrackLength, "TrackLength");
    check(a.PlayerNo == b.PlayerNo, "PlayerNo");
    check(a.MoveNo == b.MoveNo, "MoveNo");
    check(a.AllMoves == b.AllMoves, "AllMoves");
    check(a.GameNo == b.GameNo, "GameNo");
    check(closeTime(a.StartTime, b.StartTime), "StartTime");
    check(a.Figures == b.Figures, "Figures");
    check(a.StartCount == b.StartCount, "StartCount");
    check(a.FinishedCount == b.FinishedCount, "FinishedCount");
    check(closeResults(a.Result, b.Result), "Result");
    check(a.ThisRound == b.ThisRound, "ThisRound");
    check(closeResults(a.AllResult, b.AllResult), "AllResult");
    check(a.Placed == b.Placed, "Placed");
    check(a.TrackTags == b.TrackTags, "TrackTags");
    check(sameHomeRows(), "HomeTags");
    return differing;
}

}  // namespace testing_support
