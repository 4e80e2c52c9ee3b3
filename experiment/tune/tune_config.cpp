#include "experiment/tune/tune_config.h"

#include "experiment/players/strategy_text.h"

namespace experiment {

namespace {

std::string weightsText(const Weights& w) { return strategyText(valuesOf(w)); }

}  // namespace

Weights weightsOf(const engine::TMoveValues& v) noexcept {
    return {v.Position, v.GetHome, v.EnemyPos, v.Hit, v.HitDist, v.EnemyDist};
}

engine::TMoveValues valuesOf(const Weights& w) noexcept {
    return engine::TMoveValues{false, w[0], w[1], w[2], w[3], w[4], w[5]};
}

std::string configKey(const TuneConfig& c) {
    std::string field;
    for (std::size_t i = 1; i < c.field.strategies.size(); ++i)
        field += (i > 1 ? ";" : "") + strategyText(c.field.strategies[i]);
    return "method=" + c.method + "\nplayers=" + std::to_string(c.field.players) +
           "\nscoring=" + (c.field.placement ? "placement" : "win") +
           "\nrotate=" + (c.field.rotate ? "1" : "0") +
           "\ncommon-dice=" + (c.field.commonDice ? "1" : "0") + "\nopponents=" + field +
           "\nmax-rounds=" + std::to_string(c.field.maxRounds) + "\nstart=" + weightsText(c.start) +
           "\nlower=" + weightsText(c.lower) + "\nupper=" + weightsText(c.upper) +
           "\nbudget=" + std::to_string(c.budget) +
           "\neval-blocks=" + std::to_string(c.evalBlocks) + "\nseed=" + std::to_string(c.seed) +
           "\n";
}

}  // namespace experiment
