#pragma once
// Fitting a value network to targets: random starting weights from a seed, the gradient
// of the log loss of one position's value against its target (the share of the points
// the game, or the later positions, gave it), and Adam steps on the summed gradients of a
// batch. All in a fixed order of floating-point operations, so the same batches give
// the same network bit for bit.

#include <cstdint>
#include <vector>

#include "experiment/model/value_network.h"

namespace experiment {

// A network of `hidden` units with weights uniform within +-1/sqrt(fan-in), drawn from
// `seed`, so that the units start apart and training from one seed replays.
ValueNetwork initialNetwork(int hidden, std::uint64_t seed);

// Adds the gradient of the log loss of net's value for `features` against `target`
// (0..1) to `gradient` (parameterCount() floats, in the network's parameter order).
void addGradient(const ValueNetwork& net, const Features& features, float target,
                 float* gradient) noexcept;

// Adam on the network's parameters, with its moments kept between steps.
class AdamFitter {
public:
    AdamFitter() = default;
    AdamFitter(std::size_t parameters, float learningRate);

    // One step along the mean of `count` positions' summed gradients, with the learning
    // rate times `rateScale`.
    void step(ValueNetwork& net, const std::vector<float>& gradientSum, std::int64_t count,
              float rateScale = 1.0f);

    // The whole state, for a checkpoint: steps taken, then both moments.
    std::vector<float> state() const;
    bool setState(const std::vector<float>& state);  // false when the size does not fit
    std::size_t stateSize() const noexcept { return 1 + first_.size() + second_.size(); }

private:
    float rate_ = 0;
    std::int64_t steps_ = 0;
    std::vector<float> first_, second_, parameters_;
};

}  // namespace experiment
