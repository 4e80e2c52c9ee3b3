#pragma once
// Shared vocabulary of the game: figure records and their tag words, move values,
// colours and the sizes of the per-player tables.

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr int kMaxPlayers = 32;
inline constexpr int kMaxFigures = 4;
inline constexpr int kSectionLength = 15;  // track fields per player
inline constexpr int kHomeLength = 4;      // fields of a home row
inline constexpr int kMaxTrack = kSectionLength * kMaxPlayers;
inline constexpr std::uint8_t kFinishedFldNo = 255;

// Per-player tables are indexed by the player number 1..32, the number every player is
// known by in the window, the files and the log; entry 0 is unused except in the colour
// table, where it is the colour of an empty field.
template <class T>
using PerPlayer = std::array<T, kMaxPlayers + 1>;

// Where a figure stands, or (as a field's tag) the field's address and its occupant.
struct TFigureRec {
    std::uint8_t FldArea = 0;   // section 1..N of a track field, 0 for a home field
    std::uint8_t FldNo = 0;     // 0 start, 1..15 track, 15 + k home field k, 255 finished
    std::uint8_t Player = 0;    // occupant 1..32, 0 when the field is empty
    std::uint8_t FigureNo = 0;  // figure 1..4, 0 when the field is empty
    friend constexpr bool operator==(const TFigureRec&, const TFigureRec&) = default;
};

// Tag word: FldArea in bits 0..7, FldNo in 8..15, Player in 16..23, FigureNo in 24..31.
// On a little-endian machine that is the record's own memory, so packing and unpacking
// copy it whole instead of byte by byte (the compiler does not merge the bytes itself).
constexpr std::uint32_t packTag(TFigureRec r) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        return std::bit_cast<std::uint32_t>(r);
    } else {
        return std::uint32_t{r.FldArea} | std::uint32_t{r.FldNo} << 8 |
               std::uint32_t{r.Player} << 16 | std::uint32_t{r.FigureNo} << 24;
    }
}

constexpr TFigureRec unpackTag(std::uint32_t w) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        return std::bit_cast<TFigureRec>(w);
    } else {
        return TFigureRec{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                          static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
    }
}

constexpr std::uint8_t tagFldArea(std::uint32_t w) noexcept { return static_cast<std::uint8_t>(w); }
constexpr std::uint8_t tagFldNo(std::uint32_t w) noexcept {
    return static_cast<std::uint8_t>(w >> 8);
}
constexpr std::uint8_t tagPlayer(std::uint32_t w) noexcept {
    return static_cast<std::uint8_t>(w >> 16);
}
constexpr std::uint8_t tagFigureNo(std::uint32_t w) noexcept {
    return static_cast<std::uint8_t>(w >> 24);
}

// The tag word of track index i of an empty board.
constexpr std::uint32_t emptyTrackTag(int i) noexcept {
    return packTag({static_cast<std::uint8_t>(i / kSectionLength + 1),
                    static_cast<std::uint8_t>(i % kSectionLength + 1), 0, 0});
}

// The tag word of home field k (1..4) of an empty board.
constexpr std::uint32_t emptyHomeTag(int k) noexcept {
    return packTag({0, static_cast<std::uint8_t>(kSectionLength + k), 0, 0});
}

// How one player chooses its moves.
struct TMoveValues {
    bool Random = true;
    std::int32_t Position = 0;
    std::int32_t GetHome = 0;
    std::int32_t EnemyPos = 0;
    std::int32_t Hit = 0;
    std::int32_t HitDist = 0;
    std::int32_t EnemyDist = 0;
    friend constexpr bool operator==(const TMoveValues&, const TMoveValues&) = default;
};

// red + 256 * green + 65536 * blue
using Colour = std::uint32_t;
inline constexpr Colour kWhite = 0xFFFFFF;

constexpr Colour makeColour(int red, int green, int blue) noexcept {
    return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 |
           static_cast<Colour>(blue) << 16;
}

// Entry 0 is the empty field; players 16..32 have no fixed colour (drawn at random).
inline constexpr std::array<Colour, 16> kDefaultColors = {
    kWhite,   255,      65535, 32768, 16711680, 0,       8421504, 8388736,
    12632256, 16776960, 32896, 128,   8388608,  8421376, 65280,   16711935};

// Progress of a figure, the fields it has come from its start area (1 on its entry
// field, 15 N on the last field before its home row), from a track field's tag word:
// ((FldArea - Player) mod N) * 15 + FldNo, the modulo taken into 0..N-1. FldArea and
// Player are 1..N, so one wrap replaces the division of a modulo.
constexpr int trackProgress(int fldArea, int player, int fldNo, int n) noexcept {
    assert(fldArea >= 1 && fldArea <= n && player >= 1 && player <= n);
    int d = fldArea - player;
    if (d < 0) d += n;
    return d * kSectionLength + fldNo;
}

// The nearest whole number, halves to the even neighbour (0.5 gives 0, 1.5 gives 2,
// 2.5 gives 2): how scores, bar heights and the board's pixels are rounded, so the same
// inputs give the same numbers everywhere. llrint rounds in the current rounding mode,
// which the program never leaves (round to nearest, ties to even); unlike nearbyint it
// does not save and restore the floating-point environment, which costs more than the
// arithmetic it rounds.
inline std::int64_t roundHalfEven(long double v) noexcept { return std::llrint(v); }

}  // namespace engine
