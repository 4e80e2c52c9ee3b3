// Fitting a value network: the gradient is that of the log loss, and Adam steps on it
// fit a handful of positions.

#include "experiment/training/network_fitting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using experiment::Features;
using experiment::ValueNetwork;

Features featuresOf(int k) {
    Features x;
    // The remainder is 0 to 12, so each feature lies in 0..1; k shifts the pattern, giving every
    // position other inputs. For i = 2, k = 1: 17 % 13 = 4, so 4 / 12 = 0.33.
    for (int i = 0; i < experiment::kFeatureCount; ++i)
        x[i] = static_cast<float>((i * 5 + k * 7) % 13) / 12.0f;
    return x;
}

// Cross-entropy against a target that may be a fraction; finite only while the net's value stays
// strictly between 0 and 1.
double logLoss(const ValueNetwork& net, const Features& x, double target) {
    const double v = net.value(x);
    return -(target * std::log(v) + (1 - target) * std::log(1 - v));
}

TEST(NetworkFitting, GradientIsThatOfTheLogLoss) {
    ValueNetwork net = experiment::initialNetwork(6, 3);
    net.hiddenBias.setConstant(0.3f);  // most units on, so that every weight counts
    const Features x = featuresOf(1);
    const float target = 0.3f;
    std::vector<float> gradient(net.parameterCount(), 0.0f);
    experiment::addGradient(net, x, target, gradient.data());

    std::vector<float> p(net.parameterCount());
    net.copyParameters(p.data());
    int checked = 0;
    for (std::size_t i = 0; i < p.size(); i += 7) {
        const float h = 1e-2f;
        // Both nets start from the unchanged parameters, so they differ in parameter i alone.
        ValueNetwork up = net, down = net;
        std::vector<float> q = p;
        q[i] += h;
        up.setParameters(q.data());
        // q[i] already holds p[i] + h, so taking off 2h lands on p[i] - h, the other side of the
        // central difference.
        q[i] -= 2 * h;
        down.setParameters(q.data());
        const double numeric = (logLoss(up, x, target) - logLoss(down, x, target)) / (2 * h);
        // The fixed part carries gradients near zero, the relative part larger ones: a slope of
        // 0.5 may be off by 0.012.
        EXPECT_NEAR(gradient[i], numeric, 2e-3 + 0.02 * std::abs(numeric)) << "parameter " << i;
        ++checked;
    }
    // With every seventh parameter tried, this needs at least 141 parameters, so a shrunken net
    // cannot pass almost unchecked.
    EXPECT_GT(checked, 20);
}

TEST(NetworkFitting, AdamStepsFitAFewPositionsAndStartFromTheSeed) {
    ValueNetwork net = experiment::initialNetwork(8, 11);
    std::vector<float> a(net.parameterCount()), b(net.parameterCount());
    net.copyParameters(a.data());
    experiment::initialNetwork(8, 11).copyParameters(b.data());
    EXPECT_EQ(a, b);
    experiment::initialNetwork(8, 12).copyParameters(b.data());
    EXPECT_NE(a, b);

    const float targets[] = {0.1f, 0.9f, 0.5f, 0.7f};
    experiment::AdamFitter fitter(net.parameterCount(), 0.01f);
    for (int step = 0; step < 800; ++step) {
        // Zeroed anew each step, as the four calls below add into it.
        std::vector<float> sum(net.parameterCount(), 0.0f);
        for (int k = 0; k < 4; ++k)
            experiment::addGradient(net, featuresOf(k), targets[k], sum.data());
        fitter.step(net, sum, 4);
    }
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(net.value(featuresOf(k)), targets[k], 0.02) << k;
    // Its state carries over whole.
    experiment::AdamFitter copy(net.parameterCount(), 0.01f);
    EXPECT_TRUE(copy.setState(fitter.state()));
    EXPECT_EQ(copy.state(), fitter.state());
    EXPECT_FALSE(copy.setState({1.0f}));
}

}  // namespace
