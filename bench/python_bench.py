#!/usr/bin/env python3
"""Speed of the tessarix Python module on one core, in processor time.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [seconds]

Boards: 1 024 boards of 4 players, the learner in seat 0 against three tuned-weights
players, a masked random policy in numpy: learner decisions per second, the share spent in
C++ and the cost of one call beyond its boards' play. Game: the cost of each call of the
single-game interface.
"""

import sys
import time

import numpy as np

import tessarix

TUNED = "248,681,553,546,418,571"
SECONDS = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0


def masked_random(masks, rng):
    return (rng.random(masks.shape) * masks).argmax(axis=1)


def boards_rate(count, observation):
    """Learner decisions per processor second, and the share of it inside step()."""
    boards = tessarix.Boards(count, players=4, learner_seat=0, opponents=[TUNED], seed=1,
                             observation=observation)
    rng = np.random.default_rng(0)
    _, masks = boards.reset()
    steps, in_step = 0, 0.0
    start = time.process_time()
    while time.process_time() - start < SECONDS:
        actions = masked_random(masks, rng)
        t = time.process_time()
        _, masks, _, _, _ = boards.step(actions)
        in_step += time.process_time() - t
        steps += 1
    total = time.process_time() - start
    return steps * count / total, in_step / total, total / steps


def per_call(label, call, repeat=200_000):
    start = time.process_time()
    for _ in range(repeat):
        call()
    us = (time.process_time() - start) / repeat * 1e6
    print(f"  {label:<34} {us:8.3f} us")


def main():
    print("Boards (4 players, learner in seat 0, 3 tuned opponents, masked random policy):")
    for count, observation in [(1024, "features"), (1024, "none"), (1024, "afterstates")]:
        rate, share, call = boards_rate(count, observation)
        print(f"  {count} boards, observation={observation:<12} {rate:12,.0f} decisions/s "
              f"({share:.0%} in step, {call * 1e3:.3f} ms a call)")
    big, _, big_call = boards_rate(1024, "none")
    one, _, one_call = boards_rate(1, "none")
    print(f"  per-call overhead (1 board a call against 1024): "
          f"{(one_call - big_call / 1024) * 1e6:.2f} us a call; "
          f"1 board a call gives {one:,.0f} decisions/s")

    print("Game (4 players), per call:")
    game = tessarix.Game(4, seed=1, auto_chance=True)
    per_call("current_player()", game.current_player)
    per_call("legal_actions()", game.legal_actions)
    per_call("legal_actions_mask()", game.legal_actions_mask)
    per_call("observation(p)", lambda: game.observation(0))
    per_call("observation(p, 'board')", lambda: game.observation(0, "board"))
    per_call("afterstate_features()", game.afterstate_features)
    per_call("clone()", game.clone, 50_000)
    per_call("text()", game.text, 50_000)

    def play_auto():
        g = tessarix.Game(4, seed=2, auto_chance=True)
        calls = 0
        while not g.is_terminal():
            g.apply_action(g.legal_actions()[0])
            calls += 1
        return calls

    def play_chance():
        g = tessarix.Game(4, seed=2)
        rng = np.random.default_rng(1).integers(1, 7, 100_000)
        calls = 0
        while not g.is_terminal():
            g.apply_action(int(rng[calls]) if g.is_chance_node() else g.legal_actions()[0])
            calls += 1
        return calls

    for label, play in [("auto_chance", play_auto), ("explicit chance", play_chance)]:
        start, games, calls = time.process_time(), 0, 0
        while time.process_time() - start < SECONDS / 2:
            calls += play()
            games += 1
        spent = time.process_time() - start
        print(f"  a whole game, {label:<16} {calls / games:7.1f} apply_action calls, "
              f"{spent / calls * 1e6:.3f} us a call with legal_actions(), "
              f"{games / spent:,.0f} games/s")


if __name__ == "__main__":
    main()
