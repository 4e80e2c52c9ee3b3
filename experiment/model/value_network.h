#pragma once
// A small network that values a position for one player: the features of the position
// relative to that player in, one hidden layer of rectified units, and out the share of
// the points that player can expect (its expected points / (N - 1)), through a
// logistic unit so that it stays within 0..1. Evaluation allocates nothing: the hidden
// layer lives on the stack, at most kMaxHidden units.

#include <Eigen/Core>
#include <cstdint>

#include "experiment/model/position_features.h"

namespace experiment {

inline constexpr int kMaxHidden = 128;

struct ValueNetwork {
    using Matrix = Eigen::Matrix<float, Eigen::Dynamic, kFeatureCount, Eigen::RowMajor>;
    using Vector = Eigen::VectorXf;
    using Hidden = Eigen::Matrix<float, Eigen::Dynamic, 1, 0, kMaxHidden, 1>;

    Matrix inputWeights;   // hidden x features
    Vector hiddenBias;     // hidden
    Vector outputWeights;  // hidden
    float outputBias = 0;

    int hidden() const noexcept { return static_cast<int>(hiddenBias.size()); }

    // A network of `hidden` units (1..kMaxHidden), every parameter 0.
    static ValueNetwork zero(int hidden);

    // The expected share of the points for the player the features describe.
    float value(const Features& features) const noexcept;
    // The same value through Eigen's general product: the reference that value() keeps
    // to the last bit.
    float generalValue(const Features& features) const noexcept;

    // The number of parameters, and all of them in one order (input weights row by row,
    // hidden biases, output weights, output bias): what a model file stores, and what
    // training updates.
    std::size_t parameterCount() const noexcept;
    void copyParameters(float* to) const noexcept;
    void setParameters(const float* from) noexcept;
};

}  // namespace experiment
