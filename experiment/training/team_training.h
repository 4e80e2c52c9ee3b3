#pragma once
// Training as the work of a job's processes (see experiment/runs/process_team.h): the
// order the first process gives the others (the configuration, the state to go on from
// and the threads of each process), and the part each of them plays. The state travels
// as a checkpoint, so its floats cross exactly, and the checkpoint's key checks that the
// configuration read back is the one sent, down to the content of every model it names.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "experiment/runs/process_team.h"
#include "experiment/training/value_training.h"

namespace experiment {

inline constexpr std::string_view kTrainTask = "train";

// `threads`: of each process; 0: every core it may use.
std::string trainOrder(const TrainConfig& config, const TrainState& state, std::int32_t threads);

struct TrainOrder {
    TrainConfig config;
    TrainState state;
    std::int32_t threads = 1;
};
// Throws std::runtime_error, naming the reason, for an order that is damaged or names
// what this process cannot build (a model file missing here, or other than the first
// process's).
TrainOrder parseTrainOrder(std::string_view order);

// A process's part: trains as the order says, with the team, writing nothing. Returns
// once the training is over or stopped; throws as parseTrainOrder and train() do.
void trainInTeam(std::string_view order, ProcessTeam& team, const std::atomic<bool>* stop);

}  // namespace experiment
