/*
 * Checks a run's settings before any game is played and derives each game's seed from the run's
 * seed.
 */
#include "experiment/core/run_config.h"

namespace experiment {

namespace {

bool weightsInRange(const engine::TMoveValues& v) {
    for (std::int32_t w : {v.Position, v.GetHome, v.EnemyPos, v.Hit, v.HitDist, v.EnemyDist})
        if (w < 0 || w > kMaxWeight) return false;
    return true;
}

}  // namespace

// Reports only the first fault. Weights are skipped for a strategy whose values are Random.
std::optional<std::string> validate(const RunConfig& c) {
    if (c.players < 2 || c.players > engine::kMaxPlayers)
        return "players must be 2..32, not " + std::to_string(c.players);
    if (static_cast<std::int64_t>(c.strategies.size()) != c.players)
        return "one strategy per seat: " + std::to_string(c.strategies.size()) + " for " +
               std::to_string(c.players) + " players";
    for (std::size_t i = 0; i < c.strategies.size(); ++i)
        if (!c.strategies[i].values.Random && !weightsInRange(c.strategies[i].values))
            return "the weights of player " + std::to_string(i + 1) + " must lie in 0..1000";
    if (c.blocks < 1) return "at least one game";
    if (c.maxRounds < 1) return "max rounds must be at least 1";
    return std::nullopt;
}

std::uint64_t gameSeed(const RunConfig& c, std::int64_t game) noexcept {
    // With 4 players, rotation and common dice, games 4 to 7 all use key 4 (6 - 6 % 4 = 4).
    // Without rotation the block size is 1, so the key is the game itself. A block size of 0 would
    // divide by zero.
    const std::int64_t keyGame = c.commonDice ? game - game % c.blockSize() : game;
    return mixSeed(c.seed, static_cast<std::uint64_t>(keyGame));
}

}  // namespace experiment
