import copy
import csv
import re

import numpy as np
import pytest

import tessarix

TUNED = "248,681,553,546,418,571"
HAND = "500,1000,200,800,60,600"


def play_randomly(game, rng, check=None):
    """Plays to the end with uniform choices and uniform throws; returns the steps taken."""
    steps = 0
    while not game.is_terminal():
        if check:
            check(game)
        game.apply_action(int(rng.choice(game.legal_actions())))
        steps += 1
    return steps


def test_a_game_of_seed_s_replays_the_batch_tools_game_s_move_for_move(batch, tmp_path):
    per_game = tmp_path / "games.csv"
    batch("--players", "4", "--strategy", TUNED, "--strategy", HAND, "--strategy", TUNED,
          "--strategy", HAND, "--rotate", "--games", "16", "--seed", "5", "-q",
          "--per-game", str(per_game))
    specs = {1: TUNED, 2: HAND, 3: TUNED, 4: HAND}
    bots = {s: tessarix.Bot(spec) for s, spec in specs.items()}
    rows = list(csv.DictReader(per_game.open()))
    assert len(rows) == 16
    for row in rows:
        game = tessarix.Game(4, seed=int(row["seed"]), auto_chance=True)
        seats = [bots[int(row[f"strategy_{s}"])] for s in range(1, 5)]
        while not game.is_terminal():
            assert game.current_player() >= 0  # the dice are thrown inside
            game.apply_action(seats[game.current_player()].action(game))
        assert game.round() == int(row["rounds"]), row
        assert list(game.returns()) == [float(row[f"points_{s}"]) for s in range(1, 5)], row


@pytest.mark.parametrize("players,scoring,total", [
    (2, "placement", 1), (3, "placement", 3), (4, "placement", 6), (6, "placement", 15),
    (4, "win", 1), (5, "win", 1),
])
def test_whole_games_keep_masks_chance_and_returns_consistent(players, scoring, total):
    rng = np.random.default_rng(players)

    def check(game):
        p = game.current_player()
        mask = game.legal_actions_mask()
        assert mask.shape == (tessarix.ACTIONS,) and mask.dtype == np.bool_
        if p == tessarix.CHANCE:
            assert game.chance_outcomes() == [(f, 1 / 6) for f in range(1, 7)]
            assert game.legal_actions() == [1, 2, 3, 4, 5, 6]
            assert not mask.any() and game.throw() == 0
        else:
            assert 0 <= p < players and p == game.mover()
            assert game.chance_outcomes() == []
            assert list(np.flatnonzero(mask)) == game.legal_actions()
            assert len(game.legal_actions()) >= 2  # forced moves are played by themselves
            assert 1 <= game.throw() <= 6
        assert game.returns().sum() == 0

    for seed in range(3):
        game = tessarix.Game(players, seed=seed, scoring=scoring)
        play_randomly(game, rng, check)
        assert game.current_player() == tessarix.TERMINAL
        assert game.legal_actions() == [] and game.chance_outcomes() == []
        assert not game.is_truncated()
        assert game.returns().sum() == total
        assert game.round() > 0


def test_three_throws_without_a_six_pass_the_turn_when_nothing_is_in_play():
    game = tessarix.Game(4)
    for face in (1, 2):
        game.apply_action(face)
        assert game.is_chance_node() and game.mover() == 0
    assert game.throws_so_far() == [1, 2]
    game.apply_action(3)
    assert game.mover() == 1 and game.throws_so_far() == []
    # A six brings a figure out by itself, and the same player throws again.
    game.apply_action(6)
    assert game.is_chance_node() and game.mover() == 1
    assert game.text().split(";")[6].split("/")[1] == "15,s,s,s"


def test_a_clone_plays_on_alike_and_apart():
    rng = np.random.default_rng(3)
    for auto in (False, True):
        game = tessarix.Game(4, seed=9, auto_chance=auto)
        for _ in range(40):
            game.apply_action(int(rng.choice(game.legal_actions())))
        before = game.text()
        twin, deep = game.clone(), copy.deepcopy(game)
        actions = []
        while not twin.is_terminal():
            actions.append(int(rng.choice(twin.legal_actions())))
            twin.apply_action(actions[-1])
        assert game.text() == before  # the original is untouched
        for a in actions:
            deep.apply_action(a)  # the same choices give the same game, dice included
        assert deep.text() == twin.text() and list(deep.returns()) == list(twin.returns())


def test_the_position_text_reads_back_to_the_same_game():
    rng = np.random.default_rng(4)
    game = tessarix.Game(3, seed=2)
    for _ in range(300):
        if game.is_terminal():
            break
        back = tessarix.Game.from_text(game.text())
        assert back.text() == game.text()
        assert back.current_player() == game.current_player()
        assert back.legal_actions() == game.legal_actions()
        assert np.array_equal(back.observation(1), game.observation(1))
        game.apply_action(int(rng.choice(game.legal_actions())))


def test_seats_finished_in_a_text_share_the_first_places():
    text = "pos1;4;4;90;1;0;s,s,s,s/f,f,f,f/s,s,s,s/f,f,f,f;"
    rng = np.random.default_rng(5)
    for seed in range(3):
        game = tessarix.Game.from_text(text, seed=seed, auto_chance=True)
        assert game.mover() == 0
        seen = set()
        while not game.is_terminal():
            seen.add(game.current_player())
            game.apply_action(int(rng.choice(game.legal_actions())))
        points = game.returns()
        assert seen <= {0, 2} and points[1] == points[3] == 2.5 and points.sum() == 6


def test_observations_are_seen_from_the_player_asked():
    game = tessarix.Game(4, seed=1, auto_chance=True)
    assert game.observation(0).shape == (tessarix.FEATURES,)
    assert game.observation(0).dtype == np.float32
    board = game.observation(2, "board")
    n, row = 4, 15 * 4 + 6
    assert board.shape == (game.board_size(),) == (n * row + 6,)
    # Every player's four figures are somewhere: on the track, home, at the start or done.
    for r in range(n):
        cells = board[r * row:(r + 1) * row]
        assert cells[:64].sum() + 4 * cells[64:].sum() == pytest.approx(4)
    # The throw shows only to the player who is to move with it.
    mover = game.current_player()
    assert game.observation(mover, "board")[-6:].argmax() + 1 == game.throw()
    assert not game.observation((mover + 1) % 4, "board")[-6:].any()
    after = game.afterstate_features()
    assert after.shape == (tessarix.ACTIONS, tessarix.FEATURES)
    assert [a for a in range(4) if after[a].any()] == game.legal_actions()


def test_a_game_cut_at_its_last_round_has_no_returns():
    game = tessarix.Game(8, seed=1, auto_chance=True, max_rounds=3)
    bot = tessarix.Bot(TUNED)
    while not game.is_terminal():
        game.apply_action(bot.action(game))
    assert game.is_truncated() and game.round() == 4
    assert not game.returns().any()


@pytest.mark.parametrize("call,message", [
    (lambda: tessarix.Game(1), "players must be 2..32, not 1"),
    (lambda: tessarix.Game(33), "players must be 2..32, not 33"),
    (lambda: tessarix.Game(4, seed=-1), "seed must be a whole number"),
    (lambda: tessarix.Game(4, seed=2**64), "seed must be a whole number"),
    (lambda: tessarix.Game(4, scoring="points"), "scoring must be 'placement' or 'win'"),
    (lambda: tessarix.Game(4, max_rounds=0), "max_rounds must be 1 or more"),
    (lambda: tessarix.Game(4).apply_action(7), "a throw of the die is due"),
    (lambda: tessarix.Game(4, auto_chance=True).apply_action(3), "action 3 is not legal here"),
    (lambda: tessarix.Game(4).observation(4), "player must be 0..3, not 4"),
    (lambda: tessarix.Game(4).observation(0, "pixels"), "kind must be 'features' or 'board'"),
    (lambda: tessarix.Game.from_text("pos1;4;4;1"), "pos1"),
    (lambda: tessarix.Game.from_text("pos1;3;4;9;1;0;s,s,s,s/f,f,f,f/s,s,s,s;", scoring="win"),
     "seat 2 has finished, which ends a game of win-only scoring"),
    (lambda: tessarix.Game.from_text("pos1;3;4;9;1;0;s,s,s,s/f,f,f,f/f,f,f,f;"),
     "fewer than two seats are still playing"),
    (lambda: tessarix.Game.from_text("pos1;2;4;1;1;3;s,s,s,s/s,s,s,s;"),
     "the text has a throw but no legal move"),
    (lambda: tessarix.Bot("1,2,3"), "strategy '1,2,3'"),
    (lambda: tessarix.Bot("net:/nonexistent.net"), "/nonexistent.net"),
    (lambda: tessarix.Bot(TUNED).action(tessarix.Game(4)), "no player is to decide here"),
])
def test_bad_arguments_raise_value_errors_that_say_why(call, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        call()


def test_a_finished_game_refuses_actions():
    game = tessarix.Game(2, seed=3, auto_chance=True)
    play_randomly(game, np.random.default_rng(0))
    with pytest.raises(ValueError, match="the game is over"):
        game.apply_action(0)
