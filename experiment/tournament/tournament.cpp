#include "experiment/tournament/tournament.h"

#include <algorithm>

namespace experiment {

ScheduleShape TournamentConfig::shape() const {
    return {static_cast<std::int32_t>(entries.size()), players, candidate, seed};
}

std::int32_t TournamentConfig::blocksPerVisit() const noexcept {
    if (tableBlocks > 0) return tableBlocks;
    return std::max<std::int32_t>(1, kVisitGames / std::max<std::int32_t>(players, 1));
}

std::int64_t TournamentConfig::gamesPerRound() const {
    return TournamentSchedule(shape()).tablesPerRound() * blocksPerVisit() * players;
}

std::int64_t TournamentConfig::roundsFor(std::int64_t games) const {
    const std::int64_t perRound = gamesPerRound();
    return std::max<std::int64_t>(1, (games + perRound - 1) / perRound);
}

std::optional<std::string> validate(const TournamentConfig& c) {
    if (auto error = validate(c.shape())) return error;
    if (c.rounds < 1) return "at least one round";
    if (c.tableBlocks < 0) return "blocks per visit must be at least 1";
    if (c.maxRounds < 1) return "max rounds must be at least 1";
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        RunConfig one;
        one.players = c.players;
        one.strategies.assign(static_cast<std::size_t>(c.players), c.entries[i]);
        if (auto error = validate(one)) return "entry " + c.entries[i].name + ": " + *error;
    }
    return std::nullopt;
}

TournamentState startTournament(const TournamentConfig& config) {
    TournamentState s;
    s.placements = Placements(static_cast<std::int32_t>(config.entries.size()), config.players);
    return s;
}

RunConfig visitRun(const TournamentConfig& config, const TableVisit& visit) {
    RunConfig run;
    run.players = config.players;
    for (std::int32_t e : visit.seats) run.strategies.push_back(config.entries[e]);
    run.placement = config.placement;
    run.rotate = true;
    run.commonDice = true;
    run.blocks = config.blocksPerVisit();
    run.seed = visit.seed;
    run.maxRounds = config.maxRounds;
    return run;
}

std::int32_t defaultAnchor(const std::vector<Strategy>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].values.Random && !entries[i].kind) return static_cast<std::int32_t>(i);
    return 0;
}

TournamentResult playTournament(BlockPlayer& player, const TournamentConfig& config,
                                TournamentState state, const PlayOptions& options,
                                const TournamentCallbacks& callbacks) {
    const TournamentSchedule schedule(config.shape());
    const std::int64_t tables = schedule.tablesPerRound();
    const std::int64_t visits = config.rounds * tables;
    const std::int32_t n = config.players;

    PlayOptions keep = options;
    keep.keepGames = true;
    keep.keepBlocks = true;
    std::int64_t before = 0;  // games of the visits played in this call
    if (callbacks.progress)
        keep.progress = [&](std::int64_t games) { callbacks.progress(before + games); };

    TournamentResult result;
    std::vector<std::int8_t> half(static_cast<std::size_t>(n * n));
    while (state.visitsDone < visits) {
        const std::int64_t v = state.visitsDone;
        const TableVisit visit = schedule.visit(v / tables, v % tables);
        const RunConfig run = visitRun(config, visit);
        const RangeResult played = player.play(run, 0, run.blocks, keep);
        // A visit cut short goes to the standings only; a resumed run plays it again whole.
        Placements& into = played.cancelled ? result.completed : state.placements;
        if (played.cancelled) result.completed = state.placements;
        for (std::int64_t b = 0; b < run.blocks; ++b) {
            if (!played.blockDone[b]) continue;
            for (std::int32_t k = 0; k < n; ++k)
                for (std::int32_t s = 0; s < n; ++s)
                    half[k * n + s] = played.games[b * n + k].halfPoints[s];
            into.addBlock(visit.seats, half, played.blockCut[b] != 0);
        }
        if (played.cancelled) {
            result.cancelled = true;
            break;
        }
        ++state.visitsDone;
        before += run.games();
        if (callbacks.afterVisit) callbacks.afterVisit(state);
    }
    if (!result.cancelled) result.completed = state.placements;
    result.state = std::move(state);
    return result;
}

}  // namespace experiment
