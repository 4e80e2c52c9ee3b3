#pragma once
// What a player is shown when it is to choose: the board as plain values (no names, no
// colours, nothing of the window), whose turn, the throw and the legal moves. It is what
// the line protocol sends to an external player, what logs and tests write, and it has a
// versioned one-line text that reads back to the same position:
//
//   pos1;N;F;ROUND;MOVER;THROW;FIGURES;MOVES
//   pos1;4;4;12;2;5;s,s,0,h1/17,s,s,f/s,s,s,s/s,s,s,s;1:22
//
// FIGURES holds N groups separated by '/', one per seat 1..N, each of F places separated
// by ',': `s` waiting at the start, a track index 0..15N-1, `hK` home field K (1 next to
// the track, F the innermost), `f` finished. MOVES are `FIGURE:TARGET` separated by ','
// in the order of the move indexes, TARGET a track index or `hK`; empty when there is
// no throw. MOVER 0 and THROW 0 mean nobody is to move and nothing was thrown.
// docs/protocol.md describes the text for players written elsewhere.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game.h"
#include "engine/game_state.h"
#include "engine/types.h"

namespace experiment {

inline constexpr std::int32_t kPositionTextVersion = 1;

// Where one figure stands, or where a move takes it.
struct FigurePlace {
    enum class Area : std::uint8_t { Start, Track, Home, Finished };
    Area area = Area::Start;
    // Track: the track index 0..15N-1 (seat p enters at 15(p-1)); Home: the home field
    // 1..F; 0 otherwise.
    std::int32_t field = 0;
    friend constexpr bool operator==(const FigurePlace&, const FigurePlace&) = default;
};

struct PositionMove {
    std::int32_t figure = 0;  // 1..F
    FigurePlace target;       // on the track or in the home row
    friend constexpr bool operator==(const PositionMove&, const PositionMove&) = default;
};

// Entries beyond the players, figures and moves in use keep their defaults, so that two
// positions are equal exactly when they describe the same board, throw and moves.
struct Position {
    std::int32_t players = 0;  // N, 2..32
    std::int32_t figures = 0;  // F, 1..4
    std::int64_t round = 0;    // the game's round, 1 in the first
    std::int32_t mover = 0;    // the seat to move, 1..N; 0: nobody
    std::int32_t thrown = 0;   // the throw 1..6; 0: none
    // places[p][f - 1]: figure f of seat p (1..N).
    engine::PerPlayer<std::array<FigurePlace, engine::kMaxFigures>> places{};
    std::int32_t moveCount = 0;
    std::array<PositionMove, engine::kMaxFigures> moves{};
    friend bool operator==(const Position&, const Position&) = default;
};

// The board of `state` (PlayerNo to move) with the throw and moves of `choice`; a choice
// with no moves gives no throw.
Position positionOf(const engine::GameState& state, const engine::Game::Choice& choice);

// How far a figure of `seat` has come: 1 on its entry field .. 15N before its home row,
// 15N + K on home field K, 0 at the start, 15N + F + 1 finished.
std::int32_t progressOf(const Position& position, std::int32_t seat, FigurePlace place) noexcept;

std::string positionText(const Position& position);

struct ParsedPosition {
    std::optional<Position> position;
    std::string error;  // one line: what is wrong, when position is empty
};

// Reads a text of positionText's form. Refuses, with the reason, every text that is not
// a position of the game: a field out of range, two figures on one field, a figure left
// on the innermost free home field, a move that the throw does not give.
ParsedPosition parsePosition(std::string_view text);

// Sets up `state` as the board of `position`: counts, whose turn, round, figure records
// and every field's tag (see engine::placeFigures). Nothing else of `state` changes.
// Returns the engine's refusal, which no position that parsePosition reads gets.
std::string placePosition(const Position& position, engine::GameState& state);

}  // namespace experiment
