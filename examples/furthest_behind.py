#!/usr/bin/env python3
"""A Tessarix player over the line protocol (docs/protocol.md), standard library only:
it always moves the figure furthest behind, the one that has come the shortest way from
its start. Among figures equally far behind it takes the first offered.

    tessarix-batch match --players 4 --candidate "ext:python3 examples/furthest_behind.py" \
        --baseline 248,681,553,546,418,571 --games 400 --seed 1
"""
import sys

SECTION = 15  # track fields per seat


def progress(place, seat, players):
    """How far a figure at `place` (a track index or hK) has come: 1 on its entry field."""
    track = SECTION * players
    if place.startswith("h"):
        return track + int(place[1:])
    return (int(place) - SECTION * (seat - 1)) % track + 1


def choose(position):
    """The index of the move of the figure furthest behind."""
    fields = position.split(";")
    players, mover = int(fields[1]), int(fields[4])
    figures = fields[6].split("/")[mover - 1].split(",")
    moves = [m.split(":")[0] for m in fields[7].split(",")]
    behind = [progress(figures[int(f) - 1], mover, players) for f in moves]
    return behind.index(min(behind))


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "tessarix":
            print("id name furthest-behind")
            print("id author Tessarix examples")
            print("ready 1", flush=True)
        elif words[0] == "ping":
            print("pong", words[1], flush=True)
        elif words[0] == "decide":
            request, count = words[1], int(words[2])
            # Groups of three words follow: board, key, position.
            answers = [str(choose(words[5 + 3 * i])) for i in range(count)]
            print("move", request, " ".join(answers), flush=True)
        elif words[0] == "quit":
            break
        # newgame and set need nothing from a player without memory or options.


if __name__ == "__main__":
    main()
