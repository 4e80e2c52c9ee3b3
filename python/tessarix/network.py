"""The learned player's value network in numpy, read from and written to net: model files.

value(x) = sigmoid(v . relu(W x + b) + c), x the FEATURES values of a position seen from one
player, the value that player's expected share of the points (its points / (N - 1)). A
net: player plays the legal action whose afterstate (Game.afterstate_features) it values
highest, the lowest action among equal values.
"""

import numpy as np

from ._core import FEATURES, read_model, write_model


class ValueNet:
    def __init__(self, input_weights, hidden_bias, output_weights, output_bias,
                 player_counts=(4,), seed=0, games=0):
        self.input_weights = np.asarray(input_weights, dtype=np.float32)
        self.hidden_bias = np.asarray(hidden_bias, dtype=np.float32)
        self.output_weights = np.asarray(output_weights, dtype=np.float32)
        self.output_bias = np.float32(output_bias)
        self.player_counts = list(player_counts)
        self.seed = seed
        self.games = games

    @classmethod
    def random(cls, hidden=32, scale=0.1, rng=None, **info):
        """A network of small random weights (normal, standard deviation `scale`)."""
        rng = rng if rng is not None else np.random.default_rng()
        return cls(rng.normal(0, scale, (hidden, FEATURES)), np.zeros(hidden),
                   rng.normal(0, scale, hidden), 0.0, **info)

    @classmethod
    def load(cls, path):
        m = read_model(str(path))
        return cls(m["input_weights"], m["hidden_bias"], m["output_weights"], m["output_bias"],
                   m["player_counts"], m["seed"], m["games"])

    def save(self, path):
        """Writes the net: model file, whole or not at all."""
        write_model(str(path), self.input_weights, self.hidden_bias, self.output_weights,
                    float(self.output_bias), self.player_counts, self.seed, self.games)

    def values(self, x):
        """The values of features x, shape (..., FEATURES), in float32 as the player does."""
        x = np.asarray(x, dtype=np.float32)
        hidden = np.maximum(x @ self.input_weights.T + self.hidden_bias, np.float32(0))
        z = hidden @ self.output_weights + self.output_bias
        return (np.float32(1) / (np.float32(1) + np.exp(-z))).astype(np.float32)

    def best_actions(self, afterstates, masks):
        """The action a net: player plays: afterstates (..., 4, FEATURES), masks (..., 4)."""
        v = np.where(masks, self.values(afterstates), -np.inf)
        return np.argmax(v, axis=-1)
