import re

import numpy as np
import pytest

import tessarix

TUNED = "248,681,553,546,418,571"


def masked_random(masks, rng):
    return (rng.random(masks.shape) * masks).argmax(axis=1)


def run(boards, steps, seed):
    """Steps with a masked random policy; returns every array seen."""
    rng = np.random.default_rng(seed)
    obs, masks = boards.reset()
    seen = [obs, masks]
    for _ in range(steps):
        out = boards.step(masked_random(masks, rng))
        obs, masks = out[0], out[1]
        seen.extend(out)
    return seen


def test_the_arrays_have_their_shapes_and_agree_with_each_boards_position():
    boards = tessarix.Boards(16, players=4, learner_seat=2, opponents=[TUNED], seed=3)
    obs, masks = boards.reset()
    assert obs.shape == (16, tessarix.FEATURES) and obs.dtype == np.float32
    assert masks.shape == (16, 4) and masks.dtype == np.bool_
    rng = np.random.default_rng(1)
    for _ in range(50):
        obs, masks, rewards, terminated, truncated = boards.step(masked_random(masks, rng))
        assert rewards.shape == terminated.shape == truncated.shape == (16,)
        assert rewards.dtype == np.float32 and terminated.dtype == np.bool_
        assert not rewards[~terminated].any()
        assert (boards.players() == 2).all()
        throws = boards.throws()
        for i in range(16):
            fields = boards.text(i).split(";")
            assert fields[4] == "3" and int(fields[5]) == throws[i]  # seat 3, its throw
            legal = sorted(int(m.split(":")[0]) - 1 for m in fields[7].split(","))
            assert list(np.flatnonzero(masks[i])) == legal and len(legal) >= 2
    after = boards.observations("afterstates")
    assert after.shape == (16, 4, tessarix.FEATURES)
    assert ((np.abs(after).sum(axis=2) > 0) == masks).all()
    assert boards.observations("board").shape == (16, boards.board_size())


def test_a_seed_gives_the_same_arrays_and_another_seed_others():
    make = lambda seed: tessarix.Boards(8, opponents=["random", TUNED, "random"], seed=seed)
    a, b, c = run(make(5), 300, 0), run(make(5), 300, 0), run(make(6), 300, 0)
    assert all(np.array_equal(x, y) for x, y in zip(a, b))
    assert not all(np.array_equal(x, y) for x, y in zip(a, c))


def test_every_board_plays_the_games_of_the_run_as_a_single_game_does():
    boards = tessarix.Boards(3, players=3, learner_seat=1, opponents=[TUNED], seed=11)
    bot = tessarix.Bot(TUNED)
    boards.reset()
    assert list(boards.games()) == [0, 1, 2]
    for _ in range(2):  # board 0's first game and the next it is given
        game = tessarix.Game(3, seed=tessarix.game_seed(11, boards.games()[0]), auto_chance=True)
        while True:
            while not game.is_terminal() and game.current_player() != 1:
                game.apply_action(bot.action(game))
            if game.is_terminal():
                break
            assert boards.text(0) == game.text()
            action = game.legal_actions()[-1]
            game.apply_action(action)
            others = boards.masks()[1:].argmax(axis=1)
            _, _, rewards, terminated, _ = boards.step(np.array([action, *others]))
        assert terminated[0] and rewards[0] == game.returns()[1]
    assert sorted(boards.games()) == sorted(set(boards.games())) and boards.games_started >= 4


def test_learners_in_every_seat_share_each_games_points():
    boards = tessarix.Boards(8, players=4, seats=[0, 1, 2, 3], opponents=[], seed=2)
    rng = np.random.default_rng(2)
    _, masks = boards.reset()
    finished = 0
    for _ in range(3000):
        _, masks, rewards, terminated, truncated = boards.step(masked_random(masks, rng))
        assert rewards.shape == (8, 4)
        assert (rewards[terminated].sum(axis=1) == 6).all() and not truncated.any()
        finished += terminated.sum()
    assert finished > 10


def test_a_game_cut_at_its_last_round_is_truncated_without_points():
    boards = tessarix.Boards(4, players=8, opponents=[TUNED], seed=1, max_rounds=5)
    rng = np.random.default_rng(0)
    _, masks = boards.reset()
    cut = 0
    for _ in range(200):
        _, masks, rewards, terminated, truncated = boards.step(masked_random(masks, rng))
        assert not terminated.any() and not rewards.any()
        cut += truncated.sum()
    assert cut > 0


@pytest.mark.parametrize("args,message", [
    (dict(count=0), "count must be 1 or more boards, not 0"),
    (dict(count=2, players=33), "players must be 2..32, not 33"),
    (dict(count=2, learner_seat=4), "a learner seat must be 0..3, not 4"),
    (dict(count=2, seats=[1, 1], opponents=[TUNED]), "learner seat 1 is given twice"),
    (dict(count=2, seats=[0], learner_seat=0), "give learner_seat or seats, not both"),
    (dict(count=2, opponents=[TUNED, TUNED]), "opponents must name one strategy for every seat"),
    (dict(count=2, opponents=["1,2"]), "opponent '1,2'"),
    (dict(count=2, observation="pixels"), "observation must be 'features', 'board'"),
    (dict(count=2, scoring="points"), "scoring must be 'placement' or 'win'"),
    (dict(count=2, max_rounds=0), "max_rounds must be 1 or more"),
])
def test_bad_arguments_are_refused_with_the_reason(args, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        tessarix.Boards(**args)


def test_bad_actions_are_refused_before_any_board_moves():
    boards = tessarix.Boards(4, seed=1)
    _, masks = boards.reset()
    texts = [boards.text(i) for i in range(4)]
    good = masks.argmax(axis=1)
    illegal = good.copy()
    illegal[2] = np.flatnonzero(~masks[2])[0]
    for actions, message in [(good[:3], "shape (4,)"), (good.astype(float), "whole numbers"),
                             (illegal, "board 2: action")]:
        with pytest.raises(ValueError, match=re.escape(message)):
            boards.step(actions)
        assert [boards.text(i) for i in range(4)] == texts
    with pytest.raises(ValueError, match="board must be 0..3"):
        boards.text(4)
