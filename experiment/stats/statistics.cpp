#include "experiment/stats/statistics.h"

#include <array>
#include <cmath>

namespace experiment {

namespace {

__extension__ using Wide = __int128;

// Unbiased variance of n values from their exact sum and sum of squares.
double variance(std::int64_t sum, std::int64_t sumSquares, std::int64_t n) noexcept {
    const Wide numerator = Wide{n} * sumSquares - Wide{sum} * sum;
    return static_cast<double>(numerator) / (static_cast<double>(n) * static_cast<double>(n - 1));
}

}  // namespace

double studentT95(std::int64_t dof) noexcept {
    static constexpr std::array<double, 11> kSmall = {
        0.0, 12.7062, 4.30265, 3.18245, 2.77645, 2.57058, 2.4469, 2.36462, 2.306, 2.26216, 2.22814};
    if (dof < 1) return std::numeric_limits<double>::quiet_NaN();
    if (dof < static_cast<std::int64_t>(kSmall.size())) return kSmall[dof];
    // Cornish-Fisher expansion about the normal quantile; error below 1e-5 from 11 on.
    const double z = kZ95, v = static_cast<double>(dof);
    const double z2 = z * z, z3 = z2 * z, z5 = z3 * z2, z7 = z5 * z2, z9 = z7 * z2;
    return z + (z3 + z) / 4 / v + (5 * z5 + 16 * z3 + 3 * z) / 96 / (v * v) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / 384 / (v * v * v) +
           (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / 92160 / (v * v * v * v);
}

Interval blockMean(std::int64_t sum, std::int64_t sumSquares, std::int64_t n,
                   double scale) noexcept {
    Interval r;
    if (n < 1) return r;
    r.estimate = static_cast<double>(sum) / static_cast<double>(n) * scale;
    if (n < 2) return r;
    const double half = studentT95(n - 1) *
                        std::sqrt(variance(sum, sumSquares, n) / static_cast<double>(n)) * scale;
    r.low = r.estimate - half;
    r.high = r.estimate + half;
    return r;
}

Interval wilson(double successes, double trials, double z, double effectiveTrials) noexcept {
    Interval r;
    if (trials <= 0) return r;
    const double p = successes / trials;
    if (effectiveTrials > 0) trials = effectiveTrials;
    const double z2 = z * z;
    const double centre = (p + z2 / (2 * trials)) / (1 + z2 / trials);
    const double half =
        z / (1 + z2 / trials) * std::sqrt(p * (1 - p) / trials + z2 / (4 * trials * trials));
    r.estimate = p;
    r.low = centre - half;
    r.high = centre + half;
    return r;
}

double mostPointsPerGame(const RunConfig& run) noexcept {
    return run.placement ? run.players - 1 : 1;
}

Interval within(Interval interval, double least, double most) noexcept {
    // NaN bounds (too few blocks) stay NaN: std::clamp would turn them into a bound.
    if (interval.low < least) interval.low = least;
    if (interval.high > most) interval.high = most;
    return interval;
}

Interval pointsPerGame(const Tally& t, const RunConfig& run) noexcept {
    return within(blockMean(t.halfPoints, t.blockSquares, t.blocks, 0.5 / run.blockSize()), 0,
                  mostPointsPerGame(run));
}

double wins(const Tally& t) noexcept {
    double w = 0;
    for (std::size_t k = 1; k < t.topShares.size(); ++k)
        w += static_cast<double>(t.topShares[k]) / static_cast<double>(k);
    return w;
}

Interval winShare(const Tally& t) noexcept {
    const double games = static_cast<double>(t.games);
    if (t.blocks < 1 || t.games == t.blocks) return wilson(wins(t), games);
    Interval r;
    r.estimate = wins(t) / games;
    if (t.blocks < 2) return r;
    // The games of a block are not independent, so the binomial's n overstates (or, when
    // the block's games balance each other, understates) what the games know. Wilson's
    // interval is kept, for its behaviour near 0 and 1, with n the effective number of
    // games: that for which a binomial share would vary as much as the block totals
    // show (the design effect of a cluster sample).
    const long double n = static_cast<long double>(t.blocks);
    const long double sum = t.blockWins.value(), squares = t.blockWinSquares.value();
    const long double units = static_cast<long double>(kWinUnitsPerGame);
    const long double between = (n * squares - sum * sum) / (n * (n - 1)) / (units * units);
    const double p = r.estimate;
    const double varianceOfShare =
        static_cast<double>(between / n) / ((games / t.blocks) * (games / t.blocks));
    if (p <= 0 || p >= 1) {
        // Every block won all or nothing: the blocks are the trials.
        return wilson(wins(t), games, kZ95, static_cast<double>(t.blocks));
    }
    if (varianceOfShare <= 0) {
        // Every block won the same (identical strategies on shared dice play the same
        // games): no spread, as the points' interval shows too.
        r.low = r.high = p;
        return r;
    }
    return wilson(wins(t), games, kZ95, p * (1 - p) / varianceOfShare);
}

Interval difference(const RunSums& sums, std::int32_t i, std::int32_t j,
                    const RunConfig& run) noexcept {
    const PairTally& p = sums.pair(i, j);
    const double most = mostPointsPerGame(run);
    return within(blockMean(p.halfDiff, p.halfDiffSquares, sums.blocks, 0.5 / run.blockSize()),
                  -most, most);
}

double meanRounds(const RunSums& sums) noexcept {
    if (sums.games < 1) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(sums.rounds) / static_cast<double>(sums.games);
}

}  // namespace experiment
