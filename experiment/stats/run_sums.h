#pragma once
// The exact, mergeable sums of a run: everything the statistics need, kept as whole
// numbers (points in half points, which is exact since every score is a multiple of
// one half), so sums of any split of the blocks add up to the same bits in any order.
// One process or thread plays some blocks, another the rest; merge() gives the sums
// of the whole run.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/types.h"
#include "experiment/core/run_config.h"
#include "experiment/stats/hit_map.h"

namespace experiment {

// A count that may outgrow 64 bits (sums of squares over 10^12 blocks), kept as two
// words of base 2^32 so that it still travels and adds up as plain 64-bit words: adding
// the words of many processes without a carry keeps the value, and value() reads it.
struct WideCount {
    std::int64_t high = 0;  // multiples of 2^32
    std::int64_t low = 0;   // 0..2^32-1 after add() and merge(); more after a raw sum

    void add(std::int64_t v) noexcept;  // v >= 0
    void merge(const WideCount& other) noexcept;
    long double value() const noexcept;
    // Equal values, whether the words were added with carries or without.
    friend bool operator==(const WideCount& a, const WideCount& b) noexcept;
};

// A block's wins in these units of a game: a win shared by k counts 1/k exactly for
// every k up to 16 (the lowest common multiple of 1..16), and rounded to the nearest
// unit above, where it moves the spread by less than a millionth of a game.
inline constexpr std::int64_t kWinUnitsPerGame = 720'720;

// Games of one strategy, or of one seat.
struct Tally {
    std::int64_t games = 0;
    std::int64_t blocks = 0;
    std::int64_t halfPoints = 0;  // sum of 2 x points
    // Sum over blocks of (2 x the block's points)^2: the spread between blocks, which is
    // what the interval needs when the games of a block share their dice.
    std::int64_t blockSquares = 0;
    // topShares[k]: games this one ended on top together with k - 1 others (k = 1 alone).
    std::array<std::int64_t, engine::kMaxPlayers + 1> topShares{};
    // Sums over blocks of the block's wins (in kWinUnitsPerGame) and of their squares:
    // the spread of the win share between blocks, as blockSquares is that of the points.
    WideCount blockWins, blockWinSquares;

    void merge(const Tally& other) noexcept;
    friend bool operator==(const Tally&, const Tally&) = default;
};

// Block by block differences between two strategies i < j (points of i minus j).
struct PairTally {
    std::int64_t halfDiff = 0;         // sum of 2 x (block points of i - those of j)
    std::int64_t halfDiffSquares = 0;  // sum of its squares

    void merge(const PairTally& other) noexcept;
    friend bool operator==(const PairTally&, const PairTally&) = default;
};

// The ways a player that is a program of its own can fail (see players/ext_protocol.h):
// start, stall, disconnect, illegal, garbage.
inline constexpr std::int32_t kPlayerFailureKinds = 5;

// One game as played: rounds, whether it was cut, each seat's points (1..N); or, when a
// player failed in it, which strategy (0..N-1) and how, and nothing else of it counts.
struct GameOutcome {
    std::int64_t rounds = 0;
    bool cut = false;
    engine::PerPlayer<double> points{};  // index 1..N
    std::int32_t failedStrategy = -1;    // -1: nobody failed
    std::int32_t failure = 0;            // 0..kPlayerFailureKinds-1
};

struct RunSums {
    std::int32_t players = 0;
    std::int64_t blocks = 0;    // blocks counted in the statistics
    std::int64_t games = 0;     // their games
    std::int64_t rounds = 0;    // rounds of those games
    std::int64_t cutGames = 0;  // games stopped at the round limit
    // Blocks left out of the statistics because one of their games was cut: a block
    // counts whole or not at all, so seats stay balanced and differences paired.
    std::int64_t cutBlocks = 0;
    // Games in which a player failed, and their blocks, left out as a cut game's block is
    // (a block with a failed game counts here, not as cut).
    std::int64_t failedGames = 0;
    std::int64_t failedBlocks = 0;
    // failures[i][k]: the games in which strategy i failed in the way k.
    std::vector<std::array<std::int64_t, kPlayerFailureKinds>> failures;
    std::vector<Tally> strategies;  // 0..N-1
    std::vector<Tally> seats;       // seat s at index s - 1
    std::vector<PairTally> pairs;   // (i, j), i < j, at pairIndex(i, j)
    HitMap hitMap;                  // of the counted blocks; kept only when asked for

    RunSums() = default;
    explicit RunSums(std::int32_t players, bool keepHits = false);
    // Sums for the run `config` (its players, and the hit map when it keeps one).
    explicit RunSums(const RunConfig& config) : RunSums(config.players, config.hitMap) {}

    static std::size_t pairIndex(std::int32_t i, std::int32_t j, std::int32_t players) noexcept {
        // Row-major upper triangle without the diagonal.
        return static_cast<std::size_t>(i * (2 * players - i - 1) / 2 + (j - i - 1));
    }
    const PairTally& pair(std::int32_t i, std::int32_t j) const {
        return pairs[pairIndex(i, j, players)];
    }

    // Adds one whole block: its games in order, game k with the strategies shifted k
    // seats (1 game unrotated, N rotated); and, when the hit map is kept, the hits of its
    // games (`hits[k]` those of game k) if the block counts.
    void addBlock(std::span<const GameOutcome> block, std::span<const std::vector<Hit>> hits = {});
    void merge(const RunSums& other);
    friend bool operator==(const RunSums&, const RunSums&) = default;
};

// Points as half points; every score the engine gives is a multiple of 0.5.
std::int64_t toHalfPoints(double points) noexcept;

}  // namespace experiment
