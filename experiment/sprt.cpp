/*
 * Keeps only the count, sum and sum of squares of the samples and works out mean, ratio and
 * decision from them at each call, so samples may come singly or in batches.
 */
#include "experiment/sprt.h"

#include <cmath>

namespace experiment {

std::optional<std::string> validate(const SprtParameters& p) {
    // Negated comparisons, so that a NaN parameter is refused too.
    if (!(p.d0 < p.d1)) return "d0 must be below d1 (the indifferent and the wanted difference)";
    if (!(p.alpha > 0 && p.alpha < 0.5)) return "alpha must lie in (0, 0.5)";
    if (!(p.beta > 0 && p.beta < 0.5)) return "beta must lie in (0, 0.5)";
    return std::nullopt;
}

Sprt::Sprt(const SprtParameters& p)
    : p_(p), lower_(std::log(p.beta / (1 - p.alpha))), upper_(std::log((1 - p.beta) / p.alpha)) {}

void Sprt::add(double sample) noexcept { add(sample, sample * sample, 1); }

void Sprt::add(double sum, double sumSquares, std::int64_t n) noexcept {
    sum_ += sum;
    sumSquares_ += sumSquares;
    n_ += n;
}

double Sprt::mean() const noexcept { return n_ > 0 ? sum_ / static_cast<double>(n_) : 0.0; }

double Sprt::llr() const noexcept {
    if (n_ < 2) return 0.0;
    const double n = static_cast<double>(n_);
    const double m = mean();
    const double variance = sumSquares_ / n - m * m;
    if (!(variance > 0)) return 0.0;  // no spread seen yet: no evidence either way
    // With d0 = 0, d1 = 0.01, mean 0.01 and variance 1, 60000 samples give 60000 * 0.01 * 0.01 / 2
    // = 3.
    return n * (p_.d1 - p_.d0) * (2 * m - p_.d0 - p_.d1) / (2 * variance);
}

SprtDecision Sprt::decision() const noexcept {
    if (n_ < kMinimumSamples) return SprtDecision::Continue;
    const double l = llr();
    if (l >= upper_) return SprtDecision::AcceptH1;
    if (l <= lower_) return SprtDecision::AcceptH0;
    return SprtDecision::Continue;
}

}  // namespace experiment
