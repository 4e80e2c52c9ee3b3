#!/usr/bin/env python3
"""Trains the learned player's value network in numpy against the tuned weights, then
writes it as a net: model file that every tessarix-batch command plays.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/train_value_net.py \
        --minutes 4 --seed 1 --out mine.net

The learner sits in seat 1 of 4 on 1 024 boards at once (tessarix.Boards) against three
players of the tuned weights. At each choice it values the position after every legal
move (the afterstates, the features a net: model values) and plays the best, now and then
a random one; the value of the move it played is pulled towards the value of the move it
plays next on that board, or towards its share of the points where the game ended there
(TD(0) on afterstates, Adam steps on each batch of 1 024). Every few seconds it plays
greedily on other seeds and prints its points a game (an equal player takes 1.5 of 6).
"""

import argparse
import time

import numpy as np

import tessarix

TUNED = "248,681,553,546,418,571"
PLAYERS = 4


class Adam:
    def __init__(self, shapes, rate):
        self.rate, self.t = rate, 0
        self.m = [np.zeros(s, np.float32) for s in shapes]
        self.v = [np.zeros(s, np.float32) for s in shapes]

    def step(self, params, grads, b1=0.9, b2=0.999, eps=1e-8):
        self.t += 1
        for p, g, m, v in zip(params, grads, self.m, self.v):
            m *= b1
            m += (1 - b1) * g
            v *= b2
            v += (1 - b2) * g * g
            p -= self.rate * (m / (1 - b1 ** self.t)) / (np.sqrt(v / (1 - b2 ** self.t)) + eps)


def td_step(net, adam, x, target, weight):
    """One Adam step on 0.5 * weight * (value(x) - target)^2, averaged over the batch."""
    h_in = x @ net.input_weights.T + net.hidden_bias
    h = np.maximum(h_in, 0)
    value = 1 / (1 + np.exp(-(h @ net.output_weights + net.output_bias)))
    dz = weight * (value - target) * value * (1 - value) / max(weight.sum(), 1)
    dh = np.outer(dz, net.output_weights) * (h_in > 0)
    grads = [dh.T @ x, dh.sum(axis=0), h.T @ dz, np.array(dz.sum(), np.float32)]
    bias = np.array(net.output_bias, np.float32)
    adam.step([net.input_weights, net.hidden_bias, net.output_weights, bias], grads)
    net.output_bias = np.float32(bias)


def choose(net, after, masks, explore, rng):
    values = np.where(masks, net.values(after), -np.inf)
    actions = values.argmax(axis=1)
    wander = rng.random(len(actions)) < explore
    if wander.any():
        actions[wander] = (rng.random(masks[wander].shape) * masks[wander]).argmax(axis=1)
    return actions, values[np.arange(len(actions)), actions]


def evaluate(net, seed, games):
    """Points a game of the greedy learner on fresh seeds, with the standard error."""
    boards = tessarix.Boards(256, players=PLAYERS, learner_seat=0, opponents=[TUNED],
                             seed=seed, observation="afterstates")
    after, masks = boards.reset()
    points = []
    while len(points) < games:
        actions = net.best_actions(after, masks)
        after, masks, rewards, terminated, _ = boards.step(actions)
        points.extend(rewards[terminated])
    points = np.array(points[:games])
    return points.mean(), points.std() / np.sqrt(len(points))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--minutes", type=float, default=4.0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hidden", type=int, default=32)
    ap.add_argument("--rate", type=float, default=0.003)
    ap.add_argument("--explore", type=float, default=0.05)
    ap.add_argument("--eval-games", type=int, default=4000)
    ap.add_argument("--out", default="mine.net")
    args = ap.parse_args()

    rng = np.random.default_rng(args.seed)
    net = tessarix.ValueNet.random(hidden=args.hidden, scale=0.2, rng=rng,
                                   player_counts=[PLAYERS], seed=args.seed)
    adam = Adam([net.input_weights.shape, net.hidden_bias.shape, net.output_weights.shape, ()],
                args.rate)
    boards = tessarix.Boards(1024, players=PLAYERS, learner_seat=0, opponents=[TUNED],
                             seed=args.seed, observation="afterstates")
    after, masks = boards.reset()
    actions, _ = choose(net, after, masks, args.explore, rng)
    played = after[np.arange(len(actions)), actions]

    start = last = time.monotonic()
    games = decisions = 0
    # Evaluation seeds far from the training run's.
    eval_seed = args.seed + 1_000_003
    while time.monotonic() - start < args.minutes * 60:
        after, masks, rewards, terminated, truncated = boards.step(actions)
        actions, next_values = choose(net, after, masks, args.explore, rng)
        target = np.where(terminated, rewards / (PLAYERS - 1), next_values).astype(np.float32)
        td_step(net, adam, played, target, (~truncated).astype(np.float32))
        played = after[np.arange(len(actions)), actions]
        games += int(terminated.sum())
        decisions += len(actions)
        if time.monotonic() - last > 30:
            last = time.monotonic()
            mean, se = evaluate(net, eval_seed, args.eval_games // 2)
            print(f"{last - start:6.0f} s  {games:9d} games  {decisions:11d} decisions  "
                  f"greedy {mean:.3f} +- {1.96 * se:.3f} points a game", flush=True)
    net.games = games
    net.save(args.out)
    mean, se = evaluate(net, eval_seed, args.eval_games)
    print(f"trained on {games} games ({decisions} decisions) in {time.monotonic() - start:.0f} s;"
          f" greedy {mean:.3f} +- {1.96 * se:.3f} points a game against three tuned players;"
          f" written to {args.out}")


if __name__ == "__main__":
    main()
