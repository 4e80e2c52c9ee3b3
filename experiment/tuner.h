#pragma once
// Tuning: the six weights of one strategy, searched for the most points per game against
// a given field. Every candidate is played through a BlockPlayer, so the search runs the
// same whether this process plays the games or a job of many does. The candidates of one
// iteration play on the same block seeds (common random numbers), so they are compared on
// the same dice; the seeds come from the run's seed and the iteration alone. At the end
// the result and the starting weights are played again on seeds that the search never
// used, and their difference is reported with its interval.
//
// The result is a function of the configuration and the seed: the sums of every
// evaluation are exact integers, whatever threads or processes played them, and the
// optimisers are deterministic. So a run can be resumed from the list of values it was
// given: the search starts again and is answered from the list until the list runs out.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "experiment/block_player.h"
#include "experiment/paired_blocks.h"
#include "experiment/run_config.h"

namespace experiment {

using Weights =
    std::array<std::int32_t, 6>;  // Position, GetHome, EnemyPos, Hit, HitDist, EnemyDist

Weights weightsOf(const engine::TMoveValues& values) noexcept;
engine::TMoveValues valuesOf(const Weights& weights) noexcept;

struct TuneConfig {
    // Players, scoring, rotation, round limit and the field: strategies[0] is the one
    // tuned (its values play no part), the others are its opponents.
    RunConfig field;
    std::string method = "bobyqa";
    Weights start{500, 500, 500, 500, 500, 500};
    Weights lower{0, 0, 0, 0, 0, 0};
    Weights upper{1000, 1000, 1000, 1000, 1000, 1000};
    std::int64_t budget = 0;      // games the search may play
    std::int64_t evalBlocks = 1;  // blocks per evaluation of a candidate
    std::uint64_t seed = 0;
    std::int64_t validateBlocks = 0;  // blocks of the final check (0: none)

    std::int64_t gamesPerEvaluation() const noexcept { return evalBlocks * field.blockSize(); }
    std::int64_t maxEvaluations() const noexcept { return budget / gamesPerEvaluation(); }
};

// Why the configuration cannot be tuned (unknown method, bounds or start outside
// 0..1000 or not ordered, a budget too small for one iteration, a bad field); nothing
// when it can.
std::optional<std::string> validate(const TuneConfig& config);

// The configuration as "name=value" lines, everything that decides the search's course
// (not the validation): a checkpoint holds it, and a resume must find it unchanged.
std::string configKey(const TuneConfig& config);

// The seeds of the search's iterations and of the validation: separate streams of one
// run seed, so validation never replays a game of the search.
std::uint64_t searchSeed(std::uint64_t runSeed, std::int64_t group) noexcept;
std::uint64_t validationSeed(std::uint64_t runSeed) noexcept;

// One evaluation as played: the tuned strategy's half points over the games counted
// (blocks with a cut game are left out whole), and the games played.
struct Evaluation {
    std::int64_t halfPoints = 0;
    std::int64_t gamesCounted = 0;
    std::int64_t gamesPlayed = 0;
    friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

struct TraceRow {
    std::int64_t iteration = 0;  // 1, 2, ...
    std::int64_t games = 0;      // played by the search so far
    double estimate = 0;         // points per game at the current point
    double best = 0;             // the highest estimate so far
    Weights current{}, bestWeights{};
};

struct TuneHooks {
    PlayOptions play;                // threads and cancel; no progress or kept games
    std::vector<Evaluation> replay;  // answers of an earlier run of this configuration
    std::function<void(const TraceRow&)> onIteration;
    // After every iteration that played new games: everything answered so far.
    std::function<void(const std::vector<Evaluation>&)> onCheckpoint;
};

struct TuneResult {
    Weights best{}, start{};
    std::vector<TraceRow> trace;
    std::int64_t evaluations = 0;  // answered, replayed ones included
    std::int64_t replayed = 0;     // answered from TuneHooks::replay
    std::int64_t gamesUsed = 0;    // by the search
    bool cancelled = false;        // stopped before the end: no validation
    PairedBlocks validation;       // a = best, b = start, on the validation seeds
};

TuneResult tune(const TuneConfig& config, BlockPlayer& player, const TuneHooks& hooks);

// What a finished search hands on: the tuned weights when the validation shows them better
// than the start (the 95 % interval of tuned minus start above 0), the start when it does
// not, and the tuned weights unchecked when there was no validation to ask.
enum class Support { Better, NotBetter, NotValidated };
struct HandedOn {
    Weights weights{};
    Support support = Support::NotValidated;
};
HandedOn handedOn(const TuneResult& result, std::int32_t blockSize) noexcept;

}  // namespace experiment
