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
#include <stdexcept>
#include <string>
#include <vector>

#include "experiment/core/run_config.h"
#include "experiment/runs/block_player.h"
#include "experiment/runs/paired_blocks.h"
#include "experiment/tune/tune_config.h"

namespace experiment {

// Why the configuration cannot be tuned (unknown method, bounds or start outside
// 0..1000 or not ordered, a budget too small for one iteration, a bad field); nothing
// when it can.
std::optional<std::string> validate(const TuneConfig& config);

// The seeds of the search's iterations and of the validation: separate streams of one
// run seed, so validation never replays a game of the search.
std::uint64_t searchSeed(std::uint64_t runSeed, std::int64_t group) noexcept;
std::uint64_t validationSeed(std::uint64_t runSeed) noexcept;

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

// A checkpoint's answer that belongs to another question than the search asks.
class ReplayMismatch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stops when hooks.play.cancel is set, with the search so far (cancelled, no validation).
TuneResult tune(const TuneConfig& config, BlockPlayer& player, const TuneHooks& hooks);

// What a finished search hands on: the tuned weights when the validation shows them better
// than the start (the 95 % interval of tuned minus start above 0), the start when it does
// not, and the tuned weights unchecked when there was no validation to ask.
enum class Support { Better, NotBetter, NotValidated };
struct HandedOn {
    Weights weights{};
    Support support = Support::NotValidated;
};
HandedOn handedOn(const TuneResult& result, const RunConfig& field) noexcept;

}  // namespace experiment
