#pragma once
// What a tuning run is: the weights searched, the field, the optimiser, the budget and
// the seed, and what one evaluation of a candidate answered. Kept apart from the search
// itself, so the checkpoint that holds them reads without the optimiser libraries.

#include <array>
#include <cstdint>
#include <string>

#include "engine/types.h"
#include "experiment/core/run_config.h"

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

// One evaluation as played: the tuned strategy's half points over the games counted
// (blocks with a cut game are left out whole), and the games played; and what was asked:
// the weights and the seed group (iteration) they were played on. A replay checks the
// question before it takes the answer, so a search that takes another course (another
// build of an optimiser library) is refused instead of silently given wrong answers.
struct Evaluation {
    Weights weights{};
    std::int64_t group = 0;
    std::int64_t halfPoints = 0;
    std::int64_t gamesCounted = 0;
    std::int64_t gamesPlayed = 0;
    friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

}  // namespace experiment
