import os
from pathlib import Path

import numpy as np
import pytest

import tessarix

SHIPPED = Path(os.environ.get("TESSARIX_SOURCE", Path(__file__).parents[2])) / "models" / \
    "four-players.net"


def test_a_shipped_model_read_and_written_again_is_the_same_file(tmp_path):
    net = tessarix.ValueNet.load(SHIPPED)
    assert net.input_weights.shape == (32, tessarix.FEATURES) and net.player_counts == [4]
    net.save(tmp_path / "again.net")
    assert (tmp_path / "again.net").read_bytes() == SHIPPED.read_bytes()


def test_an_exported_network_plays_as_net_exactly_as_numpy_values_it(tmp_path, batch):
    rng = np.random.default_rng(7)
    net = tessarix.ValueNet.random(hidden=12, scale=0.5, rng=rng, player_counts=[3, 4], seed=9,
                                   games=100)
    path = tmp_path / "mine.net"
    net.save(path)
    back = tessarix.ValueNet.load(path)
    for name in ("input_weights", "hidden_bias", "output_weights", "output_bias"):
        assert np.array_equal(getattr(back, name), getattr(net, name)), name
    assert (back.player_counts, back.seed, back.games) == ([3, 4], 9, 100)

    bot = tessarix.Bot(f"net:{path}")
    decisions = 0
    for seed in range(6):
        game = tessarix.Game(4, seed=seed, auto_chance=True)
        while not game.is_terminal():
            mine = net.best_actions(game.afterstate_features(), game.legal_actions_mask())
            assert bot.action(game) == mine
            game.apply_action(int(mine))
            decisions += 1
    assert decisions > 100
    out = batch("--players", "4", "--strategy", f"net:{path}", "--games", "4", "--seed", "1")
    assert "net:" in out


@pytest.mark.parametrize("change,message", [
    (dict(input_weights=np.zeros((4, 29))), "input_weights must have the shape (hidden, 30)"),
    (dict(input_weights=np.zeros((0, 30))), "the hidden layer must have 1..128 units, not 0"),
    (dict(hidden_bias=np.zeros(3)), "hidden_bias and output_weights must each hold one value"),
    (dict(player_counts=[]), "player_counts names no player count"),
    (dict(player_counts=[4, 40]), "player_counts must be distinct player counts 2..32"),
    (dict(output_bias=float("nan")), "not finite"),
])
def test_a_network_that_no_model_file_can_hold_is_refused(tmp_path, change, message):
    args = dict(input_weights=np.zeros((4, 30)), hidden_bias=np.zeros(4),
                output_weights=np.zeros(4), output_bias=0.0, player_counts=[4])
    args.update(change)
    with pytest.raises(ValueError, match=__import__("re").escape(message)):
        tessarix.write_model(str(tmp_path / "x.net"), **args)
    assert not (tmp_path / "x.net").exists()


def test_a_damaged_model_file_is_refused_with_its_reason(tmp_path):
    bad = tmp_path / "bad.net"
    bad.write_bytes(SHIPPED.read_bytes()[:-5])
    with pytest.raises(ValueError, match="bad.net"):
        tessarix.ValueNet.load(bad)


def test_the_training_example_writes_a_model_the_batch_tool_plays(tmp_path, batch):
    import subprocess
    import sys
    example = Path(os.environ.get("TESSARIX_SOURCE", Path(__file__).parents[2])) / \
        "examples" / "python" / "train_value_net.py"
    out = tmp_path / "tiny.net"
    done = subprocess.run([sys.executable, str(example), "--minutes", "0.01", "--eval-games",
                           "100", "--out", str(out)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert "points a game against three tuned players" in done.stdout
    assert tessarix.ValueNet.load(out).games > 0
    batch("--players", "4", "--strategy", f"net:{out}", "--games", "4", "--seed", "1", "-q")
