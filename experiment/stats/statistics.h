#pragma once
// Statistics of a run as pure functions of its sums: means with 95 % intervals taken
// over blocks (the games of a block share their dice, so they are not independent),
// win shares with Wilson intervals on the effective number of games the blocks hold, and
// paired block differences between strategies.

#include <cstdint>
#include <limits>

#include "experiment/stats/run_sums.h"

namespace experiment {

inline constexpr double kZ95 = 1.959963984540054;  // two-sided 95 % of the normal

struct Interval {
    double estimate = std::numeric_limits<double>::quiet_NaN();
    double low = std::numeric_limits<double>::quiet_NaN();  // NaN: too few blocks to say
    double high = std::numeric_limits<double>::quiet_NaN();
    double halfWidth() const noexcept { return (high - low) / 2; }
};

// The two-sided 95 % quantile of Student's t with `dof` degrees of freedom (>= 1).
double studentT95(std::int64_t dof) noexcept;

// Mean of n block values x scale and its 95 % t interval, from the sum and the sum of
// squares of the values (exact integers, so the spread suffers no cancellation).
Interval blockMean(std::int64_t sum, std::int64_t sumSquares, std::int64_t n,
                   double scale) noexcept;

// Wilson's score interval for the share `successes` (may be fractional) of `trials`, with
// the width of `effectiveTrials` independent trials when that is given (> 0).
Interval wilson(double successes, double trials, double z = kZ95,
                double effectiveTrials = 0) noexcept;

// The most points a game gives one player: N - 1 by placement, 1 for the win alone.
double mostPointsPerGame(const RunConfig& run) noexcept;
// The interval cut to [least, most], what the mean can be. A t interval over few blocks
// reaches past the possible (below 0 points a game); no possible mean lies in the part
// cut off, so the cut loses no coverage, and the estimate is never moved.
Interval within(Interval interval, double least, double most) noexcept;

// Mean points per game and its interval (within 0..mostPointsPerGame) over the blocks
// of `run`.
Interval pointsPerGame(const Tally& t, const RunConfig& run) noexcept;
// Games won, a win shared by k counting 1/k.
double wins(const Tally& t) noexcept;
// The win share and its 95 % interval. One game a block: Wilson's interval. Blocks of
// several games: Wilson's on the effective number of games, that for which a binomial
// share varies as much as the blocks' win totals do (the blocks are the independent
// samples); a share of 0 or 1 counts the blocks as the trials, blocks without spread
// give the share itself, and one block gives no interval.
Interval winShare(const Tally& t) noexcept;
// Mean points per game of strategy i minus those of j (i < j), paired by block, within
// +-mostPointsPerGame.
Interval difference(const RunSums& sums, std::int32_t i, std::int32_t j,
                    const RunConfig& run) noexcept;
double meanRounds(const RunSums& sums) noexcept;

}  // namespace experiment
