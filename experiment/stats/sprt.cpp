/*
 * Tests sequentially whether a mean difference is nearer d0 or d1, from the count, sum and sum of
 * squares of integer samples. sprtState() turns these into a log-likelihood ratio and compares it
 * with two bounds set by alpha and beta. sprtExpectedSamplesLeft() starts from that state and
 * treats the ratio as a random walk between the bounds. Both take parameters of the kind
 * validate() accepts.
 */
#include "experiment/stats/sprt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace experiment {

// Products of two 64-bit sums, exactly.
__extension__ typedef __int128 Wide;

std::optional<std::string> validate(const SprtParameters& p, double maxDifference) {
    if (!std::isfinite(p.d0) || !std::isfinite(p.d1) || !std::isfinite(p.alpha) ||
        !std::isfinite(p.beta))
        return "every number must be finite";
    if (!(p.d0 < p.d1)) return "d0 must be below d1 (the indifferent and the wanted difference)";
    if (std::fabs(p.d0) > maxDifference || std::fabs(p.d1) > maxDifference) {
        char text[96];
        std::snprintf(text, sizeof text, "d0 and d1 must lie within -%g..%g points per game",
                      maxDifference, maxDifference);
        return std::string(text);
    }
    // Below 0.5, the two error rates keep the lower bound negative and the upper one positive, so
    // a ratio of 0 lies between them.
    if (!(p.alpha > 0 && p.alpha < 0.5)) return "alpha must lie in (0, 0.5)";
    if (!(p.beta > 0 && p.beta < 0.5)) return "beta must lie in (0, 0.5)";
    return std::nullopt;
}

// With alpha = beta = 0.05 the bounds are log(0.05 / 0.95) = -2.944 and +2.944.
double sprtLowerBound(const SprtParameters& p) noexcept { return std::log(p.beta / (1 - p.alpha)); }
double sprtUpperBound(const SprtParameters& p) noexcept { return std::log((1 - p.beta) / p.alpha); }

SprtState sprtState(const SprtParameters& p, const SprtSums& s, double scale) noexcept {
    SprtState state;
    if (s.n < 1) return state;
    const long double n = static_cast<long double>(s.n);
    state.mean = static_cast<double>(static_cast<long double>(s.sum) * scale / n);
    if (s.n < 2) return state;
    // n^2 times the variance, in units of the integer samples, exactly.
    const Wide spread = static_cast<Wide>(s.n) * s.sumSquares - static_cast<Wide>(s.sum) * s.sum;
    // Positive when the mean lies above the midpoint of d0 and d1: for 0 and 1, a mean of 0.75
    // gives 0.5.
    const double side = 2 * state.mean - p.d0 - p.d1;
    if (spread <= 0) {
        state.zeroSpread = true;
        state.llr = side > 0   ? std::numeric_limits<double>::infinity()
                    : side < 0 ? -std::numeric_limits<double>::infinity()
                               : 0.0;
    } else {
        // Samples 1 and 3 give spread 2 * 10 - 16 = 4, hence variance 1 before scaling.
        const long double variance = static_cast<long double>(spread) / (n * n) * scale * scale;
        state.llr = static_cast<double>(n * (p.d1 - p.d0) * side / (2 * variance));
    }
    // Even an infinite ratio decides nothing before the minimum count.
    if (s.n < kMinimumSamples) return state;
    if (state.llr >= sprtUpperBound(p))
        state.decision = SprtDecision::AcceptH1;
    else if (state.llr <= sprtLowerBound(p))
        state.decision = SprtDecision::AcceptH0;
    return state;
}

std::optional<double> sprtExpectedSamplesLeft(const SprtParameters& p, const SprtSums& s,
                                              double scale) noexcept {
    const SprtState state = sprtState(p, s, scale);
    if (state.decision != SprtDecision::Continue) return 0.0;
    const double floor = static_cast<double>(std::max<std::int64_t>(0, kMinimumSamples - s.n));
    if (state.zeroSpread) return floor;
    if (s.n < 2) return std::nullopt;
    const long double n = static_cast<long double>(s.n);
    const Wide spread = static_cast<Wide>(s.n) * s.sumSquares - static_cast<Wide>(s.sum) * s.sum;
    const double variance =
        static_cast<double>(static_cast<long double>(spread) / (n * n) * scale * scale);
    const double lower = sprtLowerBound(p), upper = sprtUpperBound(p);
    // Before the minimum count the ratio may already be past a bound; clamping starts the walk on
    // that bound, so the floor sets the answer.
    const double x = std::clamp(state.llr, lower, upper);
    // The ratio's step per sample: drift and variance.
    const double width = p.d1 - p.d0;
    const double drift = width * (2 * state.mean - p.d0 - p.d1) / (2 * variance);
    const double spreadPerSample = width * width / variance;
    const double a = 2 * drift / spreadPerSample;
    double samples = 0;
    // Without drift the general formula tends to 0 / 0, so the driftless result is used: from 0
    // between -2.944 and 2.944, a step variance of 0.01 gives about 867 samples.
    if (std::fabs(a * (upper - lower)) < 1e-9) {
        samples = (upper - x) * (x - lower) / spreadPerSample;
    } else {
        // The chance of the upper bound first, in the form whose exponents cannot overflow.
        const double towardsUpper =
            a > 0 ? std::expm1(-a * (x - lower)) / std::expm1(-a * (upper - lower))
                  : (std::exp(a * (upper - lower)) - std::exp(a * (upper - x))) /
                        std::expm1(a * (upper - lower));
        // The expected distance travelled, weighted by the chance of each bound, divided by the
        // drift per sample.
        samples = (towardsUpper * (upper - x) + (1 - towardsUpper) * (lower - x)) / drift;
    }
    return std::max(floor, std::isfinite(samples) ? std::max(0.0, samples) : 0.0);
}

}  // namespace experiment
