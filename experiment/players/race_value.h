#pragma once
// A position valued as a race: each player's figures are so many fields from home, and
// one player finishes before another with a probability that falls off with the
// difference of their distances, relative to the spread the dice and the hits give a race
// of that length. In placement scoring a player's points are the number of players still
// playing that finish after it, so its value is the sum of those probabilities; with
// win-only scoring, the product, shared out so that the values add up to one game's point.
// It knows nothing of who threatens whom: what ends a playout cut short when no learned
// model is at hand.

#include "experiment/core/strategy.h"

namespace experiment {

class RaceValue final : public PositionValue {
public:
    void values(const engine::GameState& state, engine::PerPlayer<double>& values) const override;

    // The fields still to go for player p's figures, a figure at the start counting the
    // whole way and the wait for a six.
    static int distance(const engine::GameState& state, int p) noexcept;
};

}  // namespace experiment
