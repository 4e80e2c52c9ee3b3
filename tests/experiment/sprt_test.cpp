// The sequential test on synthetic streams with a known true difference: it accepts the
// hypothesis that holds, errs about as often as alpha and beta allow, and refuses
// parameters that make no test.

#include "experiment/sprt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using experiment::Sprt;
using experiment::SprtDecision;
using experiment::SprtParameters;

const SprtParameters kTest{0.0, 0.2, 0.05, 0.05};

// Draws normal samples (sd 1) of the given mean until the test decides.
SprtDecision decide(double trueMean, std::uint64_t seed, std::int64_t* samples = nullptr) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(trueMean, 1.0);
    Sprt sprt(kTest);
    while (sprt.decision() == SprtDecision::Continue && sprt.samples() < 100'000)
        sprt.add(normal(rng));
    if (samples != nullptr) *samples = sprt.samples();
    return sprt.decision();
}

TEST(Sprt, BoundsAreWalds) {
    const Sprt sprt(kTest);
    EXPECT_NEAR(sprt.lowerBound(), std::log(0.05 / 0.95), 1e-12);
    EXPECT_NEAR(sprt.upperBound(), std::log(0.95 / 0.05), 1e-12);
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

TEST(Sprt, AddingSumsEqualsAddingSamples) {
    Sprt one(kTest), many(kTest);
    const double xs[] = {0.5, -1.0, 2.0, 0.25};
    double sum = 0, squares = 0;
    for (double x : xs) {
        one.add(x);
        sum += x;
        squares += x * x;
    }
    many.add(sum, squares, 4);
    EXPECT_DOUBLE_EQ(one.llr(), many.llr());
    EXPECT_EQ(one.samples(), 4);
}

TEST(Sprt, RefusesParametersThatMakeNoTest) {
    struct Case {
        SprtParameters p;
        const char* error;
    };
    const Case cases[] = {
        {{0.02, 0.02, 0.05, 0.05}, "d0 must be below d1"},
        {{0.05, 0.01, 0.05, 0.05}, "d0 must be below d1"},
        {{0, 0.01, 0.0, 0.05}, "alpha"},
        {{0, 0.01, 0.5, 0.05}, "alpha"},
        {{0, 0.01, 0.05, -0.1}, "beta"},
        {{0, 0.01, 0.05, 0.7}, "beta"},
    };
    for (const Case& k : cases) {
        const auto error = experiment::validate(k.p);
        ASSERT_TRUE(error.has_value()) << k.error;
        EXPECT_NE(error->find(k.error), std::string::npos) << *error;
    }
    EXPECT_FALSE(experiment::validate(kTest).has_value());
}

}  // namespace
