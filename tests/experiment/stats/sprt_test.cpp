// The sequential test on synthetic streams with a known true difference: it accepts the
// hypothesis that holds, errs about as often as alpha and beta allow, decides at once and
// soundly when every sample is the same, and refuses parameters that make no test.

#include "experiment/stats/sprt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using experiment::SprtDecision;
using experiment::SprtParameters;
using experiment::SprtSums;

const SprtParameters kTest{0.0, 0.2, 0.05, 0.05};
constexpr double kScale = 0.001;  // samples in thousandths

// Draws normal samples (sd 1) of the given mean, in thousandths, until the test decides.
SprtDecision decide(double trueMean, std::uint64_t seed, std::int64_t* samples = nullptr) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(trueMean, 1.0);
    SprtSums sums;
    experiment::SprtState state;
    while (state.decision == SprtDecision::Continue && sums.n < 100'000) {
        const auto x = static_cast<std::int64_t>(std::llround(normal(rng) / kScale));
        ++sums.n;
        sums.sum += x;
        sums.sumSquares += x * x;
        state = experiment::sprtState(kTest, sums, kScale);
    }
    if (samples != nullptr) *samples = sums.n;
    return state.decision;
}

TEST(Sprt, BoundsAreWalds) {
    EXPECT_NEAR(experiment::sprtLowerBound(kTest), std::log(0.05 / 0.95), 1e-12);
    EXPECT_NEAR(experiment::sprtUpperBound(kTest), std::log(0.95 / 0.05), 1e-12);
}

TEST(Sprt, AcceptsTheHypothesisThatHoldsWithErrorsNearAlphaAndBeta) {
    struct Case {
        double trueMean;
        SprtDecision wrong;
        int mostWrong;  // of 400 streams
    };
    // At d0 (and d1) the wrong answer comes at most about alpha (beta) of the time; far
    // from them practically never.
    const Case cases[] = {
        {0.0, SprtDecision::AcceptH1, 32},
        {0.2, SprtDecision::AcceptH0, 32},
        {-0.2, SprtDecision::AcceptH1, 1},
        {0.4, SprtDecision::AcceptH0, 1},
    };
    for (const Case& k : cases) {
        int wrong = 0, undecided = 0;
        std::int64_t total = 0;
        for (std::uint64_t stream = 0; stream < 400; ++stream) {
            std::int64_t n = 0;
            const SprtDecision d = decide(k.trueMean, stream * 7919 + 1, &n);
            wrong += d == k.wrong;
            undecided += d == SprtDecision::Continue;
            total += n;
        }
        EXPECT_LE(wrong, k.mostWrong) << "true mean " << k.trueMean;
        EXPECT_EQ(undecided, 0);
        // Far fewer samples than a fixed test of the same power (about 270 here).
        EXPECT_LT(total / 400, 270) << "true mean " << k.trueMean;
    }
}

TEST(Sprt, IsAFunctionOfTheExactSumsAlone) {
    // The same samples added in another order, or as sums of parts, give the same ratio
    // to the last bit: there is nothing else it depends on.
    const std::int64_t xs[] = {500, -1000, 2000, 250, 7, -3};
    SprtSums forward, backward;
    for (std::int64_t x : xs) forward.n++, forward.sum += x, forward.sumSquares += x * x;
    for (auto it = std::rbegin(xs); it != std::rend(xs); ++it)
        backward.n++, backward.sum += *it, backward.sumSquares += *it * *it;
    EXPECT_EQ(experiment::sprtState(kTest, forward, kScale).llr,
              experiment::sprtState(kTest, backward, kScale).llr);
    EXPECT_DOUBLE_EQ(experiment::sprtState(kTest, forward, kScale).mean, 1754.0 / 6 * kScale);
}

TEST(Sprt, EqualSamplesDecideAtOnceByTheSideOfTheMidpoint) {
    struct Case {
        std::int64_t sample;  // every sample, in thousandths
        SprtDecision decision;
    };
    // Identical strategies give 0 every time: below the midpoint 0.1, so H0.
    const Case cases[] = {{0, SprtDecision::AcceptH0},
                          {300, SprtDecision::AcceptH1},
                          {150, SprtDecision::AcceptH1},
                          {50, SprtDecision::AcceptH0},
                          {100, SprtDecision::Continue}};
    for (const Case& k : cases) {
        SprtSums few{experiment::kMinimumSamples - 1, 0, 0};
        few.sum = few.n * k.sample;
        few.sumSquares = few.n * k.sample * k.sample;
        EXPECT_EQ(experiment::sprtState(kTest, few, kScale).decision, SprtDecision::Continue);
        SprtSums enough{experiment::kMinimumSamples, 0, 0};
        enough.sum = enough.n * k.sample;
        enough.sumSquares = enough.n * k.sample * k.sample;
        const experiment::SprtState s = experiment::sprtState(kTest, enough, kScale);
        EXPECT_EQ(s.decision, k.decision) << k.sample;
        EXPECT_TRUE(s.zeroSpread);
        EXPECT_FALSE(std::isnan(s.llr));
    }
    // One sample: no spread to speak of, and no number that is not one.
    const experiment::SprtState one = experiment::sprtState(kTest, {1, 40, 1600}, kScale);
    EXPECT_EQ(one.decision, SprtDecision::Continue);
    EXPECT_FALSE(std::isnan(one.llr));
}

// The sums of n samples of exactly this mean and standard deviation 1.
SprtSums exactly(std::int64_t n, double mean) {
    const double m = mean / kScale, sd = 1 / kScale;
    return {n, std::llround(n * m), std::llround(n * (sd * sd + m * m))};
}

// What the progress line's time left stands on: the expected length of the test given
// the samples so far agrees with the lengths that streams of that mean actually take.
TEST(Sprt, ExpectedSamplesLeftMatchLengthsTheStreamsTake) {
    for (const double mean : {-0.1, 0.0, 0.1, 0.2, 0.3}) {
        double total = 0;
        constexpr int kRuns = 400;
        for (int seed = 0; seed < kRuns; ++seed) {
            std::int64_t samples = 0;
            decide(mean, 1000 + static_cast<std::uint64_t>(seed), &samples);
            total += static_cast<double>(samples);
        }
        const double measured = total / kRuns;
        const std::optional<double> left =
            experiment::sprtExpectedSamplesLeft(kTest, exactly(2, mean), kScale);
        ASSERT_TRUE(left.has_value());
        EXPECT_NEAR(2 + *left, measured, 0.12 * measured) << "mean " << mean;
    }
    // Decided: nothing left; too few samples: at least what the test still waits for;
    // no spread yet: no estimate.
    EXPECT_EQ(experiment::sprtExpectedSamplesLeft(kTest, exactly(5000, 0.3), kScale), 0.0);
    EXPECT_GE(*experiment::sprtExpectedSamplesLeft(kTest, exactly(10, 0.1), kScale), 40.0);
    EXPECT_EQ(experiment::sprtExpectedSamplesLeft(kTest, SprtSums{1, 5, 25}, kScale), std::nullopt);
    EXPECT_EQ(experiment::sprtExpectedSamplesLeft(kTest, SprtSums{10, 50, 250}, kScale), 40.0);
}

TEST(Sprt, RefusesParametersThatMakeNoTest) {
    struct Case {
        SprtParameters p;
        const char* error;
    };
    const Case cases[] = {
        {{0.02, 0.02, 0.05, 0.05}, "d0 must be below d1"},
        {{0.05, 0.01, 0.05, 0.05}, "d0 must be below d1"},
        {{0, INFINITY, 0.05, 0.05}, "finite"},
        {{-INFINITY, 0, 0.05, 0.05}, "finite"},
        {{0, NAN, 0.05, 0.05}, "finite"},
        {{0, 1e308, 0.05, 0.05}, "within -3..3"},
        {{0, 0.01, 0.0, 0.05}, "alpha"},
        {{0, 0.01, 0.5, 0.05}, "alpha"},
        {{0, 0.01, 0.05, -0.1}, "beta"},
        {{0, 0.01, 0.05, 0.7}, "beta"},
    };
    for (const Case& k : cases) {
        const auto error = experiment::validate(k.p, 3);
        ASSERT_TRUE(error.has_value()) << k.error;
        EXPECT_NE(error->find(k.error), std::string::npos) << *error;
    }
    EXPECT_FALSE(experiment::validate(kTest, 3).has_value());
}

}  // namespace
