/*
 * Draws a starting network, adds up log loss gradients one position at a time, and turns such a
 * sum into an Adam step. The parts meet in a flat array of parameters: input weights row by row,
 * hidden biases, output weights, output bias. A caller adds a batch's gradients into one buffer
 * and passes it with the number of positions to the fitter, which takes the mean.
 */
#include "experiment/training/network_fitting.h"

#include <cmath>

#include "experiment/core/run_config.h"

namespace experiment {

ValueNetwork initialNetwork(int hidden, std::uint64_t seed) {
    ValueNetwork net = ValueNetwork::zero(hidden);
    std::uint64_t index = 0;
    const auto draw = [&](float scale) {
        // 24 bits fit a float exactly. Divided by 2^23 and less 1 they cover -1 up to just below
        // 1: 2^22 gives -0.5.
        const std::uint64_t bits = mixSeed(seed, index++) >> 40;  // 24 bits
        return scale * (static_cast<float>(bits) / static_cast<float>(1 << 23) - 1.0f);
    };
    const float inScale = 1.0f / std::sqrt(static_cast<float>(kFeatureCount));
    // Each weight takes the next index of the seed's stream, so changing the order of these loops
    // changes the network a seed gives. Biases are not drawn.
    for (int h = 0; h < hidden; ++h)
        for (int k = 0; k < kFeatureCount; ++k) net.inputWeights(h, k) = draw(inScale);
    const float outScale = 1.0f / std::sqrt(static_cast<float>(hidden));
    for (int h = 0; h < hidden; ++h) net.outputWeights(h) = draw(outScale);
    return net;
}

void addGradient(const ValueNetwork& net, const Features& features, float target,
                 float* gradient) noexcept {
    const int hidden = net.hidden();
    const Eigen::Map<const Eigen::Matrix<float, kFeatureCount, 1>> x(features.data());
    ValueNetwork::Hidden a(hidden);
    a.noalias() = net.inputWeights * x;
    a = (a + net.hiddenBias).cwiseMax(0.0f);
    const float z = a.dot(net.outputWeights) + net.outputBias;
    const float v = 1.0f / (1.0f + std::exp(-z));
    // Log loss through the logistic unit: its gradient by z is just v - target.
    const float dz = v - target;
    // Offsets into the flat gradient: with 2 hidden units the biases start after two rows of
    // features, the output weights two floats later, and the output bias comes last. They add to
    // what is there, so the caller zeroes the buffer before a batch.
    float* inputGrad = gradient;
    float* hiddenGrad = gradient + static_cast<std::ptrdiff_t>(hidden) * kFeatureCount;
    float* outputGrad = hiddenGrad + hidden;
    for (int h = 0; h < hidden; ++h) {
        outputGrad[h] += dz * a(h);
        if (a(h) <= 0.0f) continue;  // a rectified unit passes no gradient when off
        const float dh = dz * net.outputWeights(h);
        hiddenGrad[h] += dh;
        float* row = inputGrad + static_cast<std::ptrdiff_t>(h) * kFeatureCount;
        for (int k = 0; k < kFeatureCount; ++k) row[k] += dh * features[k];
    }
    outputGrad[hidden] += dz;
}

AdamFitter::AdamFitter(std::size_t parameters, float learningRate)
    : rate_(learningRate),
      first_(parameters, 0.0f),
      second_(parameters, 0.0f),
      parameters_(parameters) {}

void AdamFitter::step(ValueNetwork& net, const std::vector<float>& gradientSum, std::int64_t count,
                      float rateScale) {
    constexpr float kBeta1 = 0.9f, kBeta2 = 0.999f, kEpsilon = 1e-8f;
    // An empty batch returns before the step is counted, leaving moments and corrections as they
    // were.
    if (count <= 0) return;
    ++steps_;
    const float scale = 1.0f / static_cast<float>(count);
    // The moments start at zero and are too small early on. At step 1 the first is 0.1 g and this
    // is 0.1, which gives back g.
    const float correction1 = 1.0f - std::pow(kBeta1, static_cast<float>(steps_));
    const float correction2 = 1.0f - std::pow(kBeta2, static_cast<float>(steps_));
    const float rate = rate_ * rateScale;
    net.copyParameters(parameters_.data());
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const float g = gradientSum[i] * scale;
        first_[i] = kBeta1 * first_[i] + (1.0f - kBeta1) * g;
        second_[i] = kBeta2 * second_[i] + (1.0f - kBeta2) * g * g;
        parameters_[i] -=
            rate * (first_[i] / correction1) / (std::sqrt(second_[i] / correction2) + kEpsilon);
    }
    net.setParameters(parameters_.data());
}

std::vector<float> AdamFitter::state() const {
    std::vector<float> s;
    s.reserve(stateSize());
    // The rate and the parameters are left out: the one comes from the constructor, the others are
    // copied from the network at each step.
    s.push_back(static_cast<float>(steps_));
    s.insert(s.end(), first_.begin(), first_.end());
    s.insert(s.end(), second_.begin(), second_.end());
    return s;
}

bool AdamFitter::setState(const std::vector<float>& s) {
    // Written as a negation so that a NaN count is refused too. The size is tested first, which
    // also ensures that s[0] exists.
    if (s.size() != stateSize() || !(s[0] >= 0.0f)) return false;
    steps_ = static_cast<std::int64_t>(s[0]);
    const auto half = static_cast<std::ptrdiff_t>(first_.size());
    std::copy(s.begin() + 1, s.begin() + 1 + half, first_.begin());
    std::copy(s.begin() + 1 + half, s.end(), second_.begin());
    return true;
}

}  // namespace experiment
