"""A Python function as an ext: player of tessarix-batch (docs/protocol.md).

    # my_player.py
    import tessarix
    net = tessarix.ValueNet.load("mine.net")
    def choose(games):  # games at their decisions -> one action (figure index) each
        after = np.stack([g.afterstate_features() for g in games])
        masks = np.stack([g.legal_actions_mask() for g in games])
        return net.best_actions(after, masks)
    tessarix.serve(choose, name="my-net", batched=True)

    tessarix-batch match --players 4 --candidate "ext:python3 my_player.py" ...

Every position comes as a Game (Game.from_text), so the function sees what a learner sees
in Boards: observation(game.current_player()), legal_actions_mask(), afterstate_features().
With batched=False the function takes one game and returns one action.
"""

import sys

from ._core import Game


def _answer(games, choose, batched):
    actions = list(choose(games)) if batched else [choose(g) for g in games]
    if len(actions) != len(games):
        raise ValueError(f"the player gave {len(actions)} actions for {len(games)} games")
    indexes = []
    for game, action in zip(games, actions):
        legal = game.legal_actions()
        if int(action) not in legal:
            raise ValueError(f"the player chose action {action}, not among {legal}: "
                             f"{game.text()}")
        indexes.append(legal.index(int(action)))  # moves are offered by figure number
    return indexes


def serve(choose, name="python-player", author=None, batched=False, stdin=None, stdout=None):
    """Answers tessarix-batch over standard input and output until it says quit."""
    stdin = stdin if stdin is not None else sys.stdin
    stdout = stdout if stdout is not None else sys.stdout
    scoring = {}

    def say(*words):
        print(*words, file=stdout, flush=True)  # an unflushed answer reads as a stall

    for line in stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "tessarix":
            say("id name", name)
            if author:
                say("id author", author)
            say("ready 1")
        elif words[0] == "ping":
            say("pong", words[1])
        elif words[0] == "newgame":
            scoring[words[1]] = words[2]
        elif words[0] == "decide":
            request, count = words[1], int(words[2])
            groups = [words[3 + 3 * i:6 + 3 * i] for i in range(count)]
            games = [Game.from_text(text, scoring=scoring.get(board, "placement"))
                     for board, _key, text in groups]
            say("move", request, *_answer(games, choose, batched))
        elif words[0] == "quit":
            return
