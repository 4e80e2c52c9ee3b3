#pragma once
// The sequential probability ratio test on paired differences: does the candidate score
// at most d0 points per game more than the baseline (H0), or at least d1 (H1)? The
// samples are modelled as normal with a variance estimated from the samples themselves
// (the generalised SPRT): the log-likelihood ratio of H1 against H0 after n samples with
// mean m and variance s^2 is n (d1 - d0) (2m - d0 - d1) / (2 s^2). The test accepts H1
// once it reaches log((1 - beta) / alpha) and H0 once it falls to log(beta / (1 - alpha)),
// Wald's bounds, which keep the error rates near alpha and beta.
//
// The ratio is a pure function of the exact integer sums of the samples (each sample is
// an integer times a scale, as half points of a block are), so it is the same however
// the samples were played and added up, and a resumed test continues exactly.
// It decides nothing before kMinimumSamples samples: a variance estimated from a handful
// is often far too small, and the ratio would then leave its bounds on noise alone. When
// every sample is the same value (identical strategies give exactly 0 each time), the
// variance is zero and the normal model's ratio tends to plus or minus infinity: the
// mean is then known, and the test decides by the side of (d0 + d1) / 2 it lies on.

#include <cstdint>
#include <optional>
#include <string>

namespace experiment {

struct SprtParameters {
    double d0 = 0.0, d1 = 0.01;  // points per game
    double alpha = 0.05, beta = 0.05;
};

// Why the parameters make no test (not finite, d0 >= d1, a difference beyond
// +-maxDifference, alpha or beta outside (0, 0.5)); nothing when they do.
std::optional<std::string> validate(const SprtParameters& p, double maxDifference = 1e9);

inline constexpr std::int64_t kMinimumSamples = 50;

enum class SprtDecision { Continue, AcceptH0, AcceptH1 };

// Integer samples x_i, each standing for x_i * scale.
struct SprtSums {
    std::int64_t n = 0, sum = 0, sumSquares = 0;
};

struct SprtState {
    double mean = 0;  // of the scaled samples; 0 before any
    double llr = 0;   // +-infinity when every sample was the same (zeroSpread)
    bool zeroSpread = false;
    SprtDecision decision = SprtDecision::Continue;
};

double sprtLowerBound(const SprtParameters& p) noexcept;
double sprtUpperBound(const SprtParameters& p) noexcept;

SprtState sprtState(const SprtParameters& p, const SprtSums& sums, double scale) noexcept;

// How many more samples the test can be expected to take before it decides, were the
// samples to come as those so far (their mean and variance): the ratio then moves as a
// Brownian motion with the drift and spread these give, and this is the expected time to
// its first bound (Wald's approximation, no overshoot), at least what kMinimumSamples
// still asks. 0 once decided; nothing before two samples with a spread.
std::optional<double> sprtExpectedSamplesLeft(const SprtParameters& p, const SprtSums& sums,
                                              double scale) noexcept;

}  // namespace experiment
