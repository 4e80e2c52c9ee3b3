import csv
import io
import sys

import pytest

import tessarix

TUNED = "248,681,553,546,418,571"

PLAYER = f"""
import tessarix
bot = tessarix.Bot("{TUNED}")
def choose(games):
    return [bot.action(g) for g in games]
tessarix.serve(choose, name="tuned-from-python", batched=True)
"""


def games_of(path):
    return [(r["seed"], r["rounds"], [r[f"points_{s}"] for s in range(1, 5)])
            for r in csv.DictReader(open(path))]


def test_a_python_function_served_as_ext_plays_the_games_the_engine_plays(batch, tmp_path):
    script = tmp_path / "player.py"
    script.write_text(PLAYER)
    runs = {}
    for label, spec in [("ext", f"ext:{sys.executable} {script}"), ("engine", TUNED)]:
        runs[label] = tmp_path / f"{label}.csv"
        batch("--players", "4", "--strategy", spec, "--strategy", "random", "--strategy",
              "100,50,0,300,0,200", "--strategy", "random", "--rotate", "--games", "12",
              "--seed", "3", "-q", "--per-game", str(runs[label]))
    assert games_of(runs["ext"]) == games_of(runs["engine"])
    assert len(games_of(runs["ext"])) == 12


def test_the_conversation_answers_in_the_protocols_form():
    said = io.StringIO()
    talk = ("tessarix 1\nping 7\nnewgame 0 placement\n"
            "decide 8 2 0 00 pos1;4;4;7;3;4;s,s,s,s/s,s,s,s/34,39,s,s/s,s,s,s;1:38,2:43 "
            "1 00 pos1;2;4;3;1;6;0,5,s,s/s,s,s,s;1:6,2:11\nquit\nping 9\n")
    tessarix.serve(lambda g: g.legal_actions()[-1], name="last", author="tests",
                   stdin=io.StringIO(talk), stdout=said)
    assert said.getvalue().splitlines() == ["id name last", "id author tests", "ready 1",
                                            "pong 7", "move 8 1 1"]


def test_an_action_that_is_not_legal_is_named():
    talk = "decide 1 1 0 00 pos1;2;4;3;1;6;0,5,s,s/s,s,s,s;1:6,2:11\n"
    with pytest.raises(ValueError, match=r"action 3, not among \[0, 1\]"):
        tessarix.serve(lambda g: 3, stdin=io.StringIO(talk), stdout=io.StringIO())
