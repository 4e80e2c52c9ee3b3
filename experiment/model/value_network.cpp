#include "experiment/model/value_network.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace experiment {

ValueNetwork ValueNetwork::zero(int hidden) {
    assert(hidden >= 1 && hidden <= kMaxHidden);
    ValueNetwork net;
    net.inputWeights = Matrix::Zero(hidden, kFeatureCount);
    net.hiddenBias = Vector::Zero(hidden);
    net.outputWeights = Vector::Zero(hidden);
    return net;
}

float ValueNetwork::value(const Features& features) const noexcept {
    const Eigen::Map<const Eigen::Matrix<float, kFeatureCount, 1>> x(features.data());
    // Into the stack-held layer directly: the product alone would allocate.
    Hidden a(hidden());
    a.noalias() = inputWeights * x;
    a = (a + hiddenBias).cwiseMax(0.0f);
    const float z = a.dot(outputWeights) + outputBias;
    return 1.0f / (1.0f + std::exp(-z));
}

std::size_t ValueNetwork::parameterCount() const noexcept {
    const auto h = static_cast<std::size_t>(hidden());
    return h * kFeatureCount + h + h + 1;
}

void ValueNetwork::copyParameters(float* to) const noexcept {
    const auto h = static_cast<std::size_t>(hidden());
    std::copy_n(inputWeights.data(), h * kFeatureCount, to);
    to += h * kFeatureCount;
    std::copy_n(hiddenBias.data(), h, to);
    to += h;
    std::copy_n(outputWeights.data(), h, to);
    to[h] = outputBias;
}

void ValueNetwork::setParameters(const float* from) noexcept {
    const auto h = static_cast<std::size_t>(hidden());
    std::copy_n(from, h * kFeatureCount, inputWeights.data());
    from += h * kFeatureCount;
    std::copy_n(from, h, hiddenBias.data());
    from += h;
    std::copy_n(from, h, outputWeights.data());
    outputBias = from[h];
}

}  // namespace experiment
