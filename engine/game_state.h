#pragma once
// The whole state of a game and a series as plain data, the tag words of every board
// field included: the window, the files and the tests read and write it directly, and
// a game plays on it without any window.

#include <array>
#include <cstdint>
#include <string>

#include "engine/types.h"

namespace engine {

struct GameState {
    std::int32_t PlayerCount = 0;  // N; 0 until the settings are read
    std::int32_t FigureCount = 0;  // F; 4 from start-up on
    std::int32_t TrackLength = 0;  // 15 N
    std::int32_t PlayerNo = 0;     // whose turn, 1..N; 0 after a series has ended
    // Rounds of the running game; 0 means no series is under way. 64-bit: a game of
    // many players can run for hundreds of millions of rounds.
    std::int64_t MoveNo = 0;
    std::int64_t AllMoves = 0;
    std::int32_t GameNo = 0;
    double StartTime = 0.0;  // days since 30 Dec 1899, local time

    // Figures[p][f], p 1..32, f 1..4 (index 0 unused).
    PerPlayer<std::array<TFigureRec, kMaxFigures + 1>> Figures{};
    PerPlayer<std::int32_t> StartCount{};
    PerPlayer<std::int32_t> FinishedCount{};
    PerPlayer<double> Result{};
    PerPlayer<bool> ThisRound{};
    PerPlayer<double> AllResult{};

    bool Placed = true;
    bool Shown = true;
    bool InPlaying = false;

    PerPlayer<std::string> PlayerNames;  // UTF-8
    PerPlayer<Colour> Colors{};          // entry 0: empty field
    PerPlayer<TMoveValues> MoveValues{};

    // Tag words of the board: track index 0..15N-1, and home field k of player p
    // at HomeTags[p][k - 1].
    std::array<std::uint32_t, kMaxTrack> TrackTags{};
    PerPlayer<std::array<std::uint32_t, kMaxFigures>> HomeTags{};

    GameState();  // the defaults of a run without settings
};

// "Spieler " followed by n.
std::string defaultPlayerName(int n);

}  // namespace engine
