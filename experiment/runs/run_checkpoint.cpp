/*
 * Writes the progress of a run as checkpoint text and reads it back. Both directions walk the
 * counts with visitCounts, whose order is therefore the order of the numbers in the text. The
 * reader shapes empty sums from the configuration, requires exactly as many numbers as they hold,
 * fills them in and then tests the relations that the counts of a real run satisfy. Text that
 * fails any test gives an error and no state.
 */
#include "experiment/runs/run_checkpoint.h"

#include "experiment/core/checkpoint_format.h"
#include "experiment/players/strategy_text.h"
#include "experiment/stats/sums_counts.h"

namespace experiment {

namespace {

// Writer and reader both call this, so an entry added here makes earlier checkpoints of the same
// run differ in their key.
CheckpointKey configKey(const RunConfig& c) {
    std::string strategies;
    for (std::size_t i = 0; i < c.strategies.size(); ++i)
        strategies += (i > 0 ? ";" : "") + strategyText(c.strategies[i]);
    CheckpointKey key;
    key.addTable(c)
        .add("strategies", strategies)
        .addContentOf(c.strategies)
        .add("max-rounds", std::to_string(c.maxRounds))
        .add("blocks", std::to_string(c.blocks))
        .add("seed", std::to_string(c.seed));
    return key;
}

}  // namespace

std::string runCheckpointText(const RunConfig& config, const RunState& state) {
    std::string counts;
    // A copy, because the visitor is given references it could write through and the state is
    // const.
    RunSums sums = state.sums;
    visitCounts(
        sums, [&](std::int64_t& n) { counts += (counts.empty() ? "" : " ") + std::to_string(n); });
    return checkpointText(kRunCheckpoint, configKey(config),
                          {"next-block=" + std::to_string(state.nextBlock), "sums=" + counts});
}

ParsedRunCheckpoint parseRunCheckpoint(std::string_view bytes, const RunConfig& config) {
    const CheckpointBody body = readCheckpoint(bytes, kRunCheckpoint, configKey(config));
    if (!body.state) return {std::nullopt, body.error};
    const auto damaged = [](const std::string& what) {
        return ParsedRunCheckpoint{std::nullopt, "it is damaged (" + what + ")"};
    };
    const std::vector<std::string>& lines = *body.state;
    if (lines.size() != 2) return damaged("not two lines of state");
    const auto next = checkpointValue(lines[0], "next-block");
    const auto sums = checkpointValue(lines[1], "sums");
    const auto nextNumber = next ? checkpointNumbers(*next) : std::nullopt;
    // The pairs' differences are signed; every other count is checked below.
    const auto counts = sums ? checkpointNumbers(*sums, true) : std::nullopt;
    if (!nextNumber || nextNumber->size() != 1 || !counts) return damaged("no next block or sums");
    RunState state;
    state.nextBlock = (*nextNumber)[0];
    state.sums = RunSums(config);
    std::size_t at = 0, wanted = 0;
    // Counted from the shaped sums, as the number depends on the configuration.
    visitCounts(state.sums, [&](std::int64_t&) { ++wanted; });
    if (counts->size() != wanted) {
        // The sums of the same run with or without the hit map: say which.
        const std::size_t map = 2 * HitMap(config.players).hits.size();
        // The map adds two tables of equal size, hits and being hit. If 100 numbers are wanted
        // with the map and the map makes up 40, a text with 60 came from the run without it.
        if (counts->size() == (config.hitMap ? wanted - map : wanted + map))
            return {std::nullopt, config.hitMap ? "it was written by the run without --hit-map"
                                                : "it was written by the run with --hit-map"};
        return damaged("not the sums of this run");
    }
    visitCounts(state.sums, [&](std::int64_t& n) { n = (*counts)[at++]; });
    const RunSums& s = state.sums;
    const std::int32_t size = config.blockSize();
    // The counts must add up as a run's do; anything else was edited or damaged.
    std::int64_t negative = 0;
    // Counts all negative numbers, then takes off those that are pair differences, which may be
    // negative. With 3 below zero of which 2 are such differences, 1 is left and the text is
    // refused.
    visitCounts(state.sums, [&](std::int64_t& n) { negative += n < 0; });
    for (const PairTally& p : s.pairs) negative -= p.halfDiff < 0;
    // Every block before next-block is completed, cut or failed. Completed blocks have all their
    // games, while cut and failed ones can only be limited by their size.
    bool consistent = negative == 0 && state.nextBlock <= config.blocks &&
                      s.blocks + s.cutBlocks + s.failedBlocks == state.nextBlock &&
                      s.games == s.blocks * size && s.cutGames <= s.cutBlocks * size &&
                      s.failedGames <= s.failedBlocks * size;
    // Every game gives out the same points: N(N - 1)/2 by placement, one for the win.
    __extension__ using Wide = __int128;
    // In half points, hence twice the points: 4 players by placement share 4 * 3 = 12, which is 6
    // points, and a single win is 2.
    const Wide perGame = config.placement ? Wide{config.players} * (config.players - 1) : 2;
    // Summed in 128 bits, so that huge numbers in a damaged text cannot wrap round to a matching
    // total.
    Wide strategyPoints = 0, seatPoints = 0;
    // Each strategy sits in every game, so its games and blocks equal the run's, and it can win at
    // most N - 1 points a game.
    for (const Tally& t : s.strategies) {
        consistent = consistent && t.games == s.games && t.blocks == s.blocks &&
                     t.halfPoints <= 2 * t.games * (config.players - 1);
        strategyPoints += t.halfPoints;
    }
    // Seats divide the same points another way; their total is compared with that of the
    // strategies below.
    for (const Tally& t : s.seats) {
        consistent = consistent && t.games == s.games && t.blocks == s.blocks;
        seatPoints += t.halfPoints;
    }
    // Every hit is one figure's hit and another's being hit.
    std::int64_t hits = 0;
    for (std::size_t i = 0; i < s.hitMap.hits.size(); ++i)
        hits += s.hitMap.hits[i] - s.hitMap.wasHit[i];
    consistent = consistent && hits == 0;
    if (!consistent) return damaged("its sums do not add up");
    // Kept apart from the other checks to name the number of games the points should belong to.
    // For 10 games of 4 players by placement both totals must be 120.
    if (strategyPoints != perGame * s.games || seatPoints != strategyPoints)
        return damaged("its points are not those of " + std::to_string(s.games) + " games");
    return {std::move(state), {}};
}

}  // namespace experiment
