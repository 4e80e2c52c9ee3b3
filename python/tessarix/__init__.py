"""Tessarix from Python: the engine's race game as a library for training players.

    import tessarix
    game = tessarix.Game(players=4, seed=1, auto_chance=True)
    while not game.is_terminal():
        game.apply_action(game.legal_actions()[0])
    print(game.returns())

See python/README.md for the whole interface.
"""

from ._core import (
    ACTIONS,
    CHANCE,
    FEATURE_SET,
    FEATURES,
    TERMINAL,
    Boards,
    Bot,
    Game,
    game_seed,
    read_model,
    write_model,
)
from .network import ValueNet
from .player import serve

__all__ = [
    "ACTIONS",
    "CHANCE",
    "FEATURE_SET",
    "FEATURES",
    "TERMINAL",
    "ValueNet",
    "Boards",
    "Bot",
    "Game",
    "game_seed",
    "read_model",
    "serve",
    "write_model",
]
