#pragma once
// Training the learned player's model. Games are played in batches by the current
// network (half of them in self-play, the others with the network in one seat, turn
// about, against each field of opponents given); every position the network chose for a
// player is fitted to its TD(lambda) return: the game's outcome for that player (its
// share of the points), mixed back through the values of that player's later positions.
// One Adam step on the mean gradient of a batch, the rate falling linearly to a tenth of
// the one given over the run. Now and then a learning curve point:
// the network's points per game against a fixed field, seats rotated, on seeds that
// training never plays.
//
// Every game's dice come from (seed, game index), and a batch's gradients are summed in
// game order, so a run is a function of its configuration alone, whatever the thread
// count; its state after any batch (network, Adam's moments, games, curve) is a
// checkpoint from which a resumed run goes on exactly as the uninterrupted one.
//
// The processes of a job train as a team (see experiment/runs/process_team.h): the games
// of every batch are shared out among them (the self-play games, which take longest,
// listed first), and one exchange per batch brings every process each game's gradient,
// which each then sums in game order and steps by alike; a curve point's blocks go out
// in shares in proportion to the processes' threads. So every process holds the same
// network throughout, the one a single process trains.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/core/checkpoint_format.h"
#include "experiment/core/run_config.h"
#include "experiment/model/model_file.h"
#include "experiment/runs/process_team.h"
#include "experiment/stats/statistics.h"
#include "experiment/training/network_fitting.h"

namespace experiment {

struct TrainConfig {
    std::int32_t players = 4;
    std::int32_t hidden = 32;
    std::int64_t games = 0;        // games to train
    std::int64_t batchGames = 32;  // games per update
    float learningRate = 0.001f;
    float lambda = 0.7f;
    std::uint64_t seed = 0;
    // Fields the network also trains against (each strategy, of any kind, in every other
    // seat).
    std::vector<Strategy> opponents;
    // The learning curve's field, and its points: every curveEvery games (0: at the end
    // only), curveBlocks blocks of N games.
    Strategy curveField;
    std::int64_t curveEvery = 0;
    std::int64_t curveBlocks = 0;
    std::int64_t maxRounds = 100'000;  // a longer game is cut and not learned from
};

// Why the configuration cannot train; nothing when it can.
std::optional<std::string> validate(const TrainConfig& config);

// Whether a learning curve point is measured after `games` games: at the start, at every
// curveEvery games crossed by a batch, and at the end.
bool curveDueAt(const TrainConfig& config, std::int64_t games);

inline constexpr CheckpointKind kTrainCheckpoint{"train", 2, "training checkpoint", "run"};

// Everything that decides a run's course: a checkpoint holds it.
CheckpointKey trainCheckpointKey(const TrainConfig& config);

struct CurvePoint {
    std::int64_t games = 0;  // trained when measured
    Interval points;         // per game against the curve field
};

struct TrainState {
    ValueNetwork network;
    AdamFitter fitter;
    std::int64_t gamesDone = 0;
    std::vector<CurvePoint> curve;
};

TrainState initialTrainState(const TrainConfig& config);

// The state after a whole batch as a checkpoint (see checkpoint_format.h): the games
// done, the curve so far, the network's and Adam's floats exactly.
std::string trainCheckpointText(const TrainConfig& config, const TrainState& state);
struct ParsedTrainCheckpoint {
    std::optional<TrainState> state;
    std::string error;  // one line
};
// Refused when the bytes are no such checkpoint, are damaged or edited, do not add up as
// this run's (whole batches, curve points where they fall, finite parameters), or were
// written for another run.
ParsedTrainCheckpoint parseTrainCheckpoint(std::string_view bytes, const TrainConfig& config);

// The model of a state, with its header.
ValueModel modelOf(const TrainConfig& config, const TrainState& state);

struct TrainHooks {
    std::int32_t threads = 1;     // of this process
    ProcessTeam* team = nullptr;  // null: this process alone
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(const TrainState&)> onBatch;  // after every update
    std::function<void(const CurvePoint&)> onCurvePoint;
};

struct TrainResult {
    TrainState state;        // after the last whole batch
    bool cancelled = false;  // stopped before the budget was spent
};

// Every process of a team calls it with the same configuration and state; only the
// first need have onBatch and onCurvePoint. A failure in a process's share (a player's
// error, no memory) ends the training on every process with a TeamFailure; alone, the
// failure itself is thrown.
TrainResult train(const TrainConfig& config, TrainState state, const TrainHooks& hooks);

// The network's points per game against the curve field: blocks of N games on one seed,
// the network in each seat once; the seeds are the curve's own.
std::optional<Interval> measureStrength(const TrainConfig& config, const ValueNetwork& network,
                                        std::int32_t threads, const std::atomic<bool>* cancel);

}  // namespace experiment
