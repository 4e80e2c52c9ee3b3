// The network's value, four hidden units at a time, is the general product's value to
// the last bit, for networks of every size and inputs of every kind.

#include "experiment/model/value_network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ValueNetwork, ValueIsTheGeneralProductsToTheLastBit) {
    std::mt19937 random(20270102);
    std::uniform_real_distribution<float> wide(-3.0f, 3.0f);
    std::uniform_int_distribution<int> kind(0, 4);
    for (const int hidden : {1, 3, 4, 7, 8, 12, 16, 24, 32, 40, 64, 128}) {
        experiment::ValueNetwork net = experiment::ValueNetwork::zero(hidden);
        std::vector<float> parameters(net.parameterCount());
        for (float& p : parameters) p = wide(random) * (kind(random) == 0 ? 1e-3f : 1.0f);
        net.setParameters(parameters.data());
        for (int trial = 0; trial < 2000; ++trial) {
            experiment::Features x;
            // Fractions as the features are, with zeros, ones and a few far outside them.
            for (float& v : x) {
                switch (kind(random)) {
                    case 0:
                        v = 0.0f;
                        break;
                    case 1:
                        v = 1.0f;
                        break;
                    case 2:
                        v = wide(random) * 100.0f;
                        break;
                    default:
                        v = wide(random) / 3.0f;
                }
            }
            const float fast = net.value(x), general = net.generalValue(x);
            ASSERT_TRUE(sameBits(fast, general)) << hidden << " hidden units, trial " << trial
                                                 << ": " << fast << " against " << general;
        }
    }
}

}  // namespace
