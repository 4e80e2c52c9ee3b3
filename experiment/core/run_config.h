#pragma once
// What a run is: the players, the strategy each starts with, the scoring, how many
// blocks of games, the seed; and the two rules that make a run reproducible however
// its games are shared out: the seed of every game and the seat of every strategy.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/keyed_dice.h"
#include "engine/types.h"
#include "experiment/core/strategy.h"

namespace experiment {

inline constexpr std::int32_t kMaxWeight = 1000;
// Rounds after which a game is cut unless the run says otherwise. Game length grows
// steeply with the players: random players need about 55 rounds with 2, 190 with 4,
// 1 600 with 8 and 130 000 with 16 (the longest of 20 such games: 200 000), and with
// 32 hundreds of millions. The limit leaves 16 players fifty times their longest game
// and keeps a cut game of 32 players to seconds of play.
inline constexpr std::int64_t kDefaultMaxRounds = 10'000'000;

struct Strategy {
    std::string name;  // e.g. the window's player name; shown and logged
    // Random or the six weights 0..1000: the player itself when `kind` is null, else the
    // policy the kind builds on (it plays the strategy's seat in playouts).
    engine::TMoveValues values;
    // A kind that chooses through the engine's choice seam; null for the window's kinds.
    std::shared_ptr<const StrategyKind> kind = nullptr;
};

struct RunConfig {
    std::int32_t players = 4;          // N, 2..32
    std::vector<Strategy> strategies;  // exactly N; strategy i starts in seat i + 1
    bool placement = true;             // false: win-only scoring
    // Blocks of N games sharing one seed, the strategies one seat further in each game,
    // so every strategy plays every seat on the same dice. Off: a block is one game.
    bool rotate = false;
    // With rotation, false gives each game of a block its own seed (for measuring what
    // the shared dice gain); without rotation it makes no difference.
    bool commonDice = true;
    std::int64_t blocks = 1;
    std::uint64_t seed = 0;
    std::int64_t maxRounds = kDefaultMaxRounds;
    // Keep where the counted games' hits happened (RunSums::hitMap); it changes nothing
    // else of the run.
    bool hitMap = false;

    std::int32_t blockSize() const noexcept { return rotate ? players : 1; }
    std::int64_t games() const noexcept { return blocks * blockSize(); }
};

// Why the run cannot be played (players outside 2..32, not one strategy per seat,
// a weight outside 0..1000, no blocks, max rounds below 1); nothing when it can.
std::optional<std::string> validate(const RunConfig& config);

// The index-th output of the splitmix64 sequence that starts at a run's seed: every
// game's seed, and every key drawn from one, without computing those before it.
using engine::mixSeed;

// The seed of game `game` (0-based over the whole run): that of its block's first game
// when the block shares its dice, its own otherwise.
std::uint64_t gameSeed(const RunConfig& config, std::int64_t game) noexcept;

// Seat (1..N) of strategy `strategy` (0..N-1) in game `gameInBlock` of a block.
constexpr std::int32_t seatOf(std::int32_t strategy, std::int32_t gameInBlock,
                              std::int32_t players) noexcept {
    return (strategy + gameInBlock) % players + 1;
}

// The strategy (0..N-1) that plays seat `seat` (1..N) in game `gameInBlock` of a block.
constexpr std::int32_t strategyAt(std::int32_t seat, std::int32_t gameInBlock,
                                  std::int32_t players) noexcept {
    return ((seat - 1 - gameInBlock) % players + players) % players;
}

}  // namespace experiment
