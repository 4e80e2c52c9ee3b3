/*
 * Searches six whole-number weights for the most points per game by giving an optimiser an
 * objective that plays games. tune() runs the optimiser, which calls newSeeds, evaluate and
 * iterationDone on TuneObjective; that object rounds each point, answers it from its cache, the
 * replay list or a played run, and writes counts and trace straight into the TuneResult that
 * tune() returns. Afterwards the found weights meet the starting ones on the validation seed, and
 * handedOn() picks between the two. A configuration has to pass validate() before tune(), which
 * dereferences the optimiser that makeOptimiser returns for its method.
 */
#include "experiment/optimise/tuner.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "experiment/optimise/optimiser.h"
#include "experiment/players/strategy_text.h"

namespace experiment {

namespace {

// Stream tags: the search and the validation draw their seeds from different sequences.
constexpr std::uint64_t kSearchStream = 0x5EA2C4ED0F7E1A11ULL;
constexpr std::uint64_t kValidationStream = 0x7A11DA7E5EED5EEDULL;

std::string weightsText(const Weights& w) { return strategyText(valuesOf(w)); }

// Clamps after rounding, so the result lies within the bounds whatever the rounding did. Points
// that round alike are one candidate: 248.6 and 249.3 both become 249.
Weights rounded(const Point& x, const TuneConfig& c) {
    Weights w{};
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = std::clamp(static_cast<std::int32_t>(std::lround(x[i])), c.lower[i], c.upper[i]);
    return w;
}

// The objective the optimisers see: a candidate's mean points per game on the current
// iteration's seeds, answered from the replay list while it lasts and played after that.
class TuneObjective final : public NoisyObjective {
public:
    // Holds references to all four arguments, so they must outlive the objective. run_ is a copy
    // of the field, whose seed and first strategy are overwritten for every evaluation that is
    // played.
    TuneObjective(const TuneConfig& config, BlockPlayer& player, const TuneHooks& hooks,
                  TuneResult& result)
        : config_(config), player_(player), hooks_(hooks), result_(result) {
        run_ = config.field;
        run_.blocks = config.evalBlocks;
    }

    // Has to come before the first evaluate: group_ starts at -1 and the first call makes it 0.
    // The cache is emptied because the same weights score differently on other seeds.
    void newSeeds() override {
        ++group_;
        cache_.clear();
    }

    double evaluate(const Point& x) override {
        const Weights w = rounded(x, config_);
        // The same weights on the same seeds give the same games: no need to play them.
        if (const auto hit = cache_.find(w); hit != cache_.end()) return value(hit->second);
        // Checked after the cache, so repeats are still answered once the budget is spent and it
        // takes a new candidate to hit this limit.
        if (result_.evaluations >= config_.maxEvaluations()) throw OptimiserStopped();
        Evaluation e;
        // Cache hits are not counted, so the number of evaluations so far is also the index of the
        // next replay entry.
        if (result_.evaluations < static_cast<std::int64_t>(hooks_.replay.size())) {
            e = hooks_.replay[result_.evaluations];
            if (e.weights != w || e.group != group_)
                throw ReplayMismatch(
                    "evaluation " + std::to_string(result_.evaluations + 1) +
                    " of the checkpoint answered " + weightsText(e.weights) +
                    " in iteration group " + std::to_string(e.group) +
                    ", but this search asks for " + weightsText(w) + " in group " +
                    std::to_string(group_) +
                    ": the search takes another course here (another build of an optimiser "
                    "library?); start afresh without it");
            ++result_.replayed;
        } else {
            run_.seed = searchSeed(config_.seed, group_);
            run_.strategies[0].values = valuesOf(w);
            const RangeResult r = player_.play(run_, 0, run_.blocks, hooks_.play);
            if (r.cancelled) throw OptimiserStopped();
            e.halfPoints = r.sums.strategies[0].halfPoints;
            e.gamesCounted = r.sums.strategies[0].games;
            // Cut blocks are charged at full size: with blocks of 24 games, 240 summed games and
            // one cut block come to 264.
            e.gamesPlayed = r.sums.games + r.sums.cutBlocks * run_.blockSize();
            e.weights = w;
            e.group = group_;
            fresh_ = true;
        }
        // Replayed answers are recorded and charged like played ones, so a resumed run reaches the
        // same counts and its next checkpoint is again a complete list from the first evaluation.
        answered_.push_back(e);
        ++result_.evaluations;
        result_.gamesUsed += e.gamesPlayed;
        cache_.emplace(w, e);
        return value(e);
    }

    void iterationDone(const Point& current, double estimate) override {
        TraceRow row;
        row.iteration = static_cast<std::int64_t>(result_.trace.size()) + 1;
        row.games = result_.gamesUsed;
        row.estimate = estimate;
        row.current = rounded(current, config_);
        // Takes a strictly higher estimate to replace the best, so on a tie the earlier weights
        // stay.
        if (result_.trace.empty() || estimate > result_.trace.back().best) {
            row.best = estimate;
            row.bestWeights = row.current;
        } else {
            row.best = result_.trace.back().best;
            row.bestWeights = result_.trace.back().bestWeights;
        }
        result_.trace.push_back(row);
        if (hooks_.onIteration) hooks_.onIteration(row);
        // fresh_ stays false while answers come from the replay list, so no checkpoint is written
        // that holds nothing new.
        if (fresh_ && hooks_.onCheckpoint) hooks_.onCheckpoint(answered_);
        fresh_ = false;
    }

private:
    // Points are stored doubled to stay whole: 9 half points in 3 games give 9 / 2 / 3 = 1.5
    // points per game.
    static double value(const Evaluation& e) {
        // A candidate whose every block was cut never finishes a game: the worst value.
        return e.gamesCounted > 0
                   ? static_cast<double>(e.halfPoints) / 2 / static_cast<double>(e.gamesCounted)
                   : -1.0;
    }

    const TuneConfig& config_;
    BlockPlayer& player_;
    const TuneHooks& hooks_;
    TuneResult& result_;
    RunConfig run_;
    std::int64_t group_ = -1;
    std::map<Weights, Evaluation> cache_;
    std::vector<Evaluation> answered_;
    bool fresh_ = false;
};

}  // namespace

std::optional<std::string> validate(const TuneConfig& c) {
    const std::unique_ptr<Optimiser> optimiser = makeOptimiser(c.method);
    if (!optimiser)
        return "unknown method '" + c.method + "'; allowed: " + std::string(kMethodNames);
    for (std::size_t i = 0; i < 6; ++i) {
        if (c.lower[i] < 0 || c.upper[i] > kMaxWeight || c.lower[i] > c.upper[i])
            return "bounds " + weightsText(c.lower) + " .. " + weightsText(c.upper) +
                   " do not lie within 0..1000 with lower <= upper";
        if (c.start[i] < c.lower[i] || c.start[i] > c.upper[i])
            return "start " + weightsText(c.start) + " lies outside the bounds";
    }
    if (c.evalBlocks < 1) return "an evaluation needs at least one block";
    // For six weights the minimum is 2 evaluations with SPSA, 14 with BOBYQA and 36 with CMA-ES
    // (two populations of 18), each times the games of one evaluation.
    const std::int64_t needed = optimiser->minimumEvaluations(6) * c.gamesPerEvaluation();
    if (c.budget < needed)
        return "a budget of " + std::to_string(c.budget) + " games is too small for one " +
               c.method + " iteration of " + std::to_string(c.gamesPerEvaluation()) +
               " games per evaluation; allowed: at least " + std::to_string(needed);
    // The field is checked as the search will play it, with evalBlocks in place of its own block
    // count.
    RunConfig run = c.field;
    run.blocks = c.evalBlocks;
    return experiment::validate(run);
}

std::uint64_t searchSeed(std::uint64_t runSeed, std::int64_t group) noexcept {
    return mixSeed(runSeed ^ kSearchStream, static_cast<std::uint64_t>(group));
}

// Index 0 is also the search's first group, so the stream tag alone keeps the two seeds apart.
std::uint64_t validationSeed(std::uint64_t runSeed) noexcept {
    return mixSeed(runSeed ^ kValidationStream, 0);
}

TuneResult tune(const TuneConfig& config, BlockPlayer& player, const TuneHooks& hooks) {
    TuneResult result;
    result.start = config.start;
    const std::unique_ptr<Optimiser> optimiser = makeOptimiser(config.method);
    Box box;
    // Weights are rounded to whole numbers, so BOBYQA's first steps are at least 1 and it
    // converges once its steps fall below 0.5.
    box.resolution = 1;
    for (std::size_t i = 0; i < 6; ++i) {
        box.lower.push_back(config.lower[i]);
        box.upper.push_back(config.upper[i]);
    }
    const Point start(config.start.begin(), config.start.end());
    TuneObjective objective(config, player, hooks, result);
    try {
        result.best = rounded(
            optimiser->run(objective, box, start, config.maxEvaluations(), mixSeed(config.seed, 0)),
            config);
    } catch (const OptimiserStopped&) {
        // A stop with all evaluations used is the normal end of the budget, and validation still
        // follows; a stop with some left means that play was cancelled. Either way the last
        // completed iteration gives the result, or the start if there was none.
        result.cancelled = result.evaluations < config.maxEvaluations();
        result.best = result.trace.empty() ? config.start : result.trace.back().current;
    }
    if (result.cancelled || config.validateBlocks < 1) return result;

    RunConfig check = config.field;
    check.seed = validationSeed(config.seed);
    check.blocks = config.validateBlocks;
    result.validation =
        playPaired(player, check, Strategy{{}, valuesOf(result.best), nullptr},
                   Strategy{{}, valuesOf(config.start), nullptr}, 0, check.blocks, hooks.play);
    // A cancelled validation marks the whole result cancelled, although the search itself was
    // complete.
    result.cancelled = result.validation.cancelled;
    return result;
}

HandedOn handedOn(const TuneResult& result, const RunConfig& field) noexcept {
    const Interval d = meanDifference(result.validation, field);
    // Fewer than two validation blocks give no interval (NaN), hence nothing to go by.
    if (std::isnan(d.low)) return {result.best, Support::NotValidated};
    // An interval of 0.02 to 0.10 hands on the tuned weights; one of -0.01 to 0.09 reaches below 0
    // and hands on the start.
    if (d.low > 0) return {result.best, Support::Better};
    return {result.start, Support::NotBetter};
}

}  // namespace experiment
