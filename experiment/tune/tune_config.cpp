/*
 * Converts between the engine's move values and the weight array; both functions must keep the
 * same order.
 */
#include "experiment/tune/tune_config.h"

namespace experiment {

Weights weightsOf(const engine::TMoveValues& v) noexcept {
    return {v.Position, v.GetHome, v.EnemyPos, v.Hit, v.HitDist, v.EnemyDist};
}

engine::TMoveValues valuesOf(const Weights& w) noexcept {
    return engine::TMoveValues{false, w[0], w[1], w[2], w[3], w[4], w[5]};
}

}  // namespace experiment
