#pragma once
// A tournament: K entries at tables of N seats, round after round of the schedule, each
// table visit a rotated run of a few blocks played by a BlockPlayer (this process's
// threads, or every process of a job). On this process's threads many visits are played
// side by side, one thread each, by threads kept for the whole tournament (a visit of 128
// games is too short to share among a dozen threads without their waiting for each other
// at its end). A job of processes shares each visit among them, which costs it messages
// and a wait on every visit: where one visit plays faster on this process alone, the
// rest are played here side by side instead (the first two visits tell). Either way the visits
// are added up in their fixed order and each in full, so the placements, and the ratings
// drawn from them, are the same for any number of threads and processes; the whole
// visits in order played so far are the state a checkpoint keeps.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "experiment/core/run_config.h"
#include "experiment/runs/block_player.h"
#include "experiment/stats/placements.h"
#include "experiment/tournament/tournament_schedule.h"

namespace experiment {

// Games a table plays on one visit, unless the tournament says otherwise: enough that the
// threads share a visit without waiting long for each other, few enough that a round of a
// large schedule stays short.
inline constexpr std::int32_t kVisitGames = 128;

struct TournamentConfig {
    std::vector<Strategy> entries;  // K >= 2
    std::int32_t players = 4;       // N, seats at a table
    bool placement = true;
    std::int64_t maxRounds = kDefaultMaxRounds;
    std::uint64_t seed = 0;
    std::int32_t candidate = -1;   // gauntlet: the entry at every table
    std::int64_t rounds = 1;       // rounds of the schedule to play
    std::int32_t tableBlocks = 0;  // blocks per visit; 0: kVisitGames / N, at least 1

    ScheduleShape shape() const;
    std::int32_t blocksPerVisit() const noexcept;
    // Rounds needed for at least `games` games (every entry then has played equally often).
    std::int64_t roundsFor(std::int64_t games) const;
    std::int64_t gamesPerRound() const;
};

std::optional<std::string> validate(const TournamentConfig& config);

struct TournamentState {
    std::int64_t visitsDone = 0;  // whole visits in order, all in `placements`
    Placements placements;
};

struct TournamentResult {
    TournamentState state;  // whole visits: what a checkpoint keeps
    // Those and the blocks completed of a visit a stop cut short: what the standings show.
    Placements completed;
    bool cancelled = false;
};

struct TournamentCallbacks {
    // After every visit with the state so far (interim standings, checkpoints), on the
    // calling thread; the threads play on meanwhile, up to a window of visits ahead.
    std::function<void(const TournamentState&)> afterVisit;
    // Games played in this call so far, as PlayOptions::progress reports them.
    std::function<void(std::int64_t gamesDone)> progress;
};

// An empty state for `config`.
TournamentState startTournament(const TournamentConfig& config);

// Plays the visits of a valid tournament from state.visitsDone on; options.cancel stops it
// between games, keeping every completed block.
TournamentResult playTournament(BlockPlayer& player, const TournamentConfig& config,
                                TournamentState state, const PlayOptions& options,
                                const TournamentCallbacks& callbacks = {});

// The run one visit plays: the table's entries from seat 1 at the first game, rotated.
RunConfig visitRun(const TournamentConfig& config, const TableVisit& visit);

// The entry that anchors the ratings by default: the first playing at random, else the
// first.
std::int32_t defaultAnchor(const std::vector<Strategy>& entries);

}  // namespace experiment
