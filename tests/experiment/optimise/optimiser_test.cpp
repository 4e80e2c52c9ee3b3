// The optimisers on a noisy test function whose optimum is known: each finds it, and each
// is a deterministic function of its seed and of the values it is given.

#include "experiment/optimise/optimiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "experiment/core/run_config.h"

namespace {

using experiment::Point;

const Point kOptimum = {700, 200, 450, 900, 100, 300};

// A smooth hill over [0, 1000]^6 with noise: a part shared by the evaluations on one set of
// seeds (the dice all candidates of an iteration meet) and a smaller part of each
// evaluation's own, as the games give.
class NoisyHill final : public experiment::NoisyObjective {
public:
    explicit NoisyHill(std::uint64_t seed) : seed_(seed) {}

    void newSeeds() override {
        ++group_;
        inGroup_ = 0;
    }
    double evaluate(const Point& x) override {
        double f = 3;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double d = (x[i] - kOptimum[i]) / 1000;
            f -= 4 * d * d;
        }
        std::mt19937_64 shared(experiment::mixSeed(seed_, static_cast<std::uint64_t>(group_)));
        std::mt19937_64 own(experiment::mixSeed(seed_ + 1, (group_ << 20) + inGroup_++));
        std::normal_distribution<double> normal;
        points.push_back(x);
        if (seen_.insert({group_, x}).second) ++evaluations;
        return f + 0.05 * normal(shared) + 0.01 * normal(own);
    }
    void iterationDone(const Point&, double) override { ++iterations; }

    std::vector<Point> points;  // every point asked for, in order
    // What the budget counts: points asked for, a repeat on the same seeds once.
    std::int64_t evaluations = 0;
    std::int64_t iterations = 0;

private:
    std::uint64_t seed_;
    std::int64_t group_ = 0;
    std::uint64_t inGroup_ = 0;
    std::set<std::pair<std::int64_t, Point>> seen_;
};

const experiment::Box kBox{Point(6, 0.0), Point(6, 1000.0), 1.0};
const Point kStart(6, 500.0);

class EveryMethod : public testing::TestWithParam<const char*> {};

TEST_P(EveryMethod, FindsTheOptimumOfANoisyHill) {
    const auto optimiser = experiment::makeOptimiser(GetParam());
    ASSERT_NE(optimiser, nullptr);
    for (std::uint64_t seed : {1u, 2u}) {
        NoisyHill hill(seed);
        const Point best = optimiser->run(hill, kBox, kStart, 3000, seed);
        EXPECT_LE(hill.evaluations, 3000);
        // The budget is used up but for less than one iteration's worth.
        EXPECT_GT(hill.evaluations, 3000 - 40) << GetParam();
        EXPECT_GT(hill.iterations, 0);
        for (std::size_t i = 0; i < best.size(); ++i)
            EXPECT_NEAR(best[i], kOptimum[i], 25)
                << GetParam() << " seed " << seed << " weight " << i;
    }
}

TEST_P(EveryMethod, AsksForTheSamePointsWhenGivenTheSameValues) {
    const auto optimiser = experiment::makeOptimiser(GetParam());
    NoisyHill first(7), second(7);
    const Point a = optimiser->run(first, kBox, kStart, 400, 11);
    const Point b = optimiser->run(second, kBox, kStart, 400, 11);
    EXPECT_EQ(first.points, second.points);
    EXPECT_EQ(a, b);
    for (const Point& p : first.points)
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_GE(p[i], kBox.lower[i]);
            EXPECT_LE(p[i], kBox.upper[i]);
        }
}

INSTANTIATE_TEST_SUITE_P(Optimiser, EveryMethod, testing::Values("spsa", "cmaes", "bobyqa"));

TEST(Optimiser, UnknownMethodHasNoOptimiser) {
    EXPECT_EQ(experiment::makeOptimiser("simplex"), nullptr);
    EXPECT_EQ(experiment::makeOptimiser("subplex"), nullptr);
}

}  // namespace
