#pragma once
// The sequential probability ratio test on a stream of paired differences: does the
// candidate score at most d0 points per game more than the baseline (H0), or at least d1
// (H1)? The samples are modelled as normal with a variance estimated from the samples
// themselves (the generalised SPRT): the log-likelihood ratio of H1 against H0 after n
// samples with mean m and variance s^2 is n (d1 - d0) (2m - d0 - d1) / (2 s^2). The test
// accepts H1 once it reaches log((1 - beta) / alpha) and H0 once it falls to
// log(beta / (1 - alpha)), Wald's bounds, which keep the error rates near alpha and beta.
// It decides nothing before kMinimumSamples samples: a variance estimated from a handful
// is often far too small, and the ratio would then leave its bounds on noise alone.

#include <cstdint>
#include <optional>
#include <string>

namespace experiment {

struct SprtParameters {
    double d0 = 0.0, d1 = 0.01;  // points per game
    double alpha = 0.05, beta = 0.05;
};

// Why the parameters make no test (d0 >= d1, alpha or beta outside (0, 0.5)); nothing
// when they do.
std::optional<std::string> validate(const SprtParameters& p);

inline constexpr std::int64_t kMinimumSamples = 50;

enum class SprtDecision { Continue, AcceptH0, AcceptH1 };

class Sprt {
public:
    explicit Sprt(const SprtParameters& p);

    void add(double sample) noexcept;
    // Adds n samples given by their sum and sum of squares.
    void add(double sum, double sumSquares, std::int64_t n) noexcept;

    std::int64_t samples() const noexcept { return n_; }
    double mean() const noexcept;
    double llr() const noexcept;
    double lowerBound() const noexcept { return lower_; }
    double upperBound() const noexcept { return upper_; }
    SprtDecision decision() const noexcept;

private:
    SprtParameters p_;
    double lower_, upper_;
    std::int64_t n_ = 0;
    double sum_ = 0, sumSquares_ = 0;
};

}  // namespace experiment
