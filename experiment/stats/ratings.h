#pragma once
// The rating list of a tournament, as a pure function of its placements.
//
// Model: Plackett-Luce. Entry i has a strength exp(beta_i); a game's order arises by
// drawing the winner among the players left with probability proportional to strength,
// then the next, and so on. Ratings are beta on the Elo scale (400 / ln 10 x beta), so two
// entries R points apart place in the same order with the Elo chance 1 / (1 + 10^(-R/400)),
// with one entry (the anchor) at 0.
//
// Ties (players finishing in the same round share points) hide the order among them: a
// game counts with the chance the model gives its observed weak order, the sum over the
// orders the tie hides. A tie of the players left at the end (every loser in win-only
// scoring, the last two who finish together) thus says nothing, and a tie higher up says
// that those players left the field before the rest. The sum is taken exactly over the
// tied orders for groups of up to kExactTie players; larger groups (possible only with many
// players, and never seen) count every tied player as drawn from the same field.
//
// Fit: Newton's method on the log-likelihood with its exact gradient and Hessian (a tiny
// ridge keeps entries that never won or never lost finite early on). Measured on 500 000
// synthetic games of 12 entries without ties, minorisation-maximisation reached the same
// ratings (within 2e-5 points) in 23 cheap passes, 8 ms, Newton in 6, 80 ms; Newton is
// kept because the intervals need its Hessian anyway and it takes the tie terms as they
// are, where MM would need an EM step around them. It stops when a step is below 1e-10 or
// when the rise a step promises is below what the sum of the games' log-likelihoods can
// resolve (beyond that point Newton steps of 1e-8 only follow rounding), and says when it
// ran to its cap instead (`converged`). The fit costs a pass over the distinct outcomes
// per step, whatever the number of games.
//
// Intervals: the games of a block share their dice and are not independent; blocks are.
// The covariance of the ratings is the sandwich of the inverse information around the
// spread of the blocks' scores (each block's gradient of its log-likelihood at the fit,
// summed over the pairs of outcomes that met in a block),
// which is right whatever the correlation within a block; the coverage test shows it
// covers 95 %. The plain inverse information, right only for independent games, is kept
// for comparison.

#include <cstdint>
#include <vector>

#include "experiment/stats/placements.h"
#include "experiment/stats/statistics.h"

namespace experiment {

inline constexpr std::int32_t kExactTie = 7;
inline constexpr std::int32_t kMaxFitIterations = 100;
inline constexpr double kEloScale = 173.71779276130073;  // 400 / ln 10

enum class CovarianceFrom { Blocks, IndependentGames };

struct EntryStanding {
    Interval rating;  // Elo-like points over the anchor, 95 %
    double ratingSe = 0;
    Interval points;    // per game, 95 % over blocks
    Interval winShare;  // games won, a shared win counting 1/k; 95 % over blocks
    std::int64_t games = 0;
};

struct Standings {
    std::int32_t entries = 0, anchor = 0;
    std::vector<EntryStanding> table;
    // K x K at i * K + j: the likelihood that i is stronger than j; the games in which one
    // player of entry i placed before one of j (counted per pair of players), and those in
    // which they tied; the covariance of the ratings (points squared).
    std::vector<double> superiority;
    std::vector<std::int64_t> before, tied;
    std::vector<double> covariance;
    std::int64_t games = 0, blocks = 0, cutBlocks = 0;
    std::int32_t iterations = 0;  // Newton steps of the fit
    bool converged = false;       // false: it stopped at kMaxFitIterations

    double los(std::int32_t i, std::int32_t j) const { return superiority[i * entries + j]; }
    // Share of the meetings of i and j in which i placed before j, a tie counting half.
    double placedBefore(std::int32_t i, std::int32_t j) const;
};

Standings rate(const Placements& placements, std::int32_t anchor,
               CovarianceFrom from = CovarianceFrom::Blocks);

}  // namespace experiment
