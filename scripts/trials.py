#!/usr/bin/env python3
"""Trials of tessarix-batch as a user, and a hostile one, would run it.

  kill      every command killed with SIGKILL at random moments and just as a
            checkpoint is being replaced, then resumed (again and again) until it ends:
            the result must be exactly that of the uninterrupted run
  signal    SIGINT or SIGTERM at a random moment: exit 130 or 143, the result marked
            partial, and the resume ends with the uninterrupted result
  mpi       a rank of a two-process job killed, then the job resumed by one process
  hostile   command lines that must be refused: exit 2, a short message on standard
            error, and nothing written in the working folder

Each trial prints one line; the end gives the counts. Exit status 1 when any trial
failed. Standard library only.

  python3 scripts/trials.py                       # all kinds, default counts
  python3 scripts/trials.py --kinds kill --kills 40 --seed 7
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TUNED = "248,681,553,546,418,571"
HAND = "500,1000,200,800,60,600"

# Each command sized to take a few seconds on two threads, with the files whose
# contents decide whether a resumed run ended as the uninterrupted one.
COMMANDS = {
    "run": {
        "args": ["-n", "4", "--rotate", "--games", "400000", "--seed", "5", "--strategy", TUNED,
                 "--strategy", HAND],
        "json": True,
    },
    "match": {
        "args": ["match", "--candidate", TUNED, "--baseline", HAND, "--games", "300000", "--seed",
                 "5"],
        "json": True,
    },
    "tune": {
        "args": ["tune", "-n", "2", "--budget", "60000", "--eval-games", "200", "--validate", "400",
                 "--seed", "5"],
        "json": True,
    },
    "tournament": {
        "args": ["tournament", "--entry", "tuned=" + TUNED, "--entry", "hand=" + HAND, "--entry",
                 "random=random", "--entry", "pos=100,0,0,0,0,0", "--games", "150000", "--seed",
                 "5"],
        "json": True,
    },
    "train": {
        "args": ["train", "--games", "1500", "--hidden", "8", "--curve-every", "300",
                 "--curve-games", "40", "--seed", "5"],
        "json": False,
        "files": {"--model": "model.net", "--curve": "curve.csv"},
    },
}

# Keys that differ between an uninterrupted and a resumed run by their nature.
VOLATILE = {"timing", "command_line", "seconds", "threads", "processes", "resumed", "replayed",
            "games_per_second"}


def strip(value):
    if isinstance(value, dict):
        return {k: strip(v) for k, v in value.items() if k not in VOLATILE}
    if isinstance(value, list):
        return [strip(v) for v in value]
    return value


class Trials:
    def __init__(self, program, threads, rng, verbose):
        self.program = program
        self.threads = threads
        self.rng = rng
        self.verbose = verbose
        self.counts = {}

    def note(self, kind, ok, text):
        passed, total = self.counts.get(kind, (0, 0))
        self.counts[kind] = (passed + (1 if ok else 0), total + 1)
        print(("ok    " if ok else "FAIL  ") + kind + ": " + text, flush=True)

    # Starts the program in `folder` with the command's files there; returns the Popen.
    def start(self, name, folder, extra, env=None):
        spec = COMMANDS[name]
        args = [self.program] + spec["args"] + ["-j", str(self.threads), "-q"]
        if spec["json"]:
            args += ["--json", "result.json"]
        for option, file in spec.get("files", {}).items():
            args += [option, file]
        return subprocess.Popen(args + extra, cwd=folder, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, start_new_session=True)

    def result(self, name, folder):
        spec = COMMANDS[name]
        if spec["json"]:
            with open(os.path.join(folder, "result.json")) as f:
                return strip(json.load(f))
        out = {}
        for file in spec["files"].values():
            with open(os.path.join(folder, file), "rb") as f:
                out[file] = f.read()
        return out

    def uninterrupted(self, name):
        folder = tempfile.mkdtemp(prefix="trial-")
        began = time.monotonic()
        p = self.start(name, folder, [])
        out, err = p.communicate(timeout=600)
        seconds = time.monotonic() - began
        if p.returncode != 0:
            raise SystemExit(f"{name}: the uninterrupted run failed ({p.returncode}): {err.decode()}")
        result = self.result(name, folder)
        shutil.rmtree(folder)
        return result, seconds

    # Plays `name` to its end through kills: the first start writes the checkpoint, every
    # later one resumes from it when it exists. `kill` decides each time when to strike.
    def through_kills(self, name, folder, strikes, strike):
        checkpoint = os.path.join(folder, "state.ckpt")
        for attempt in range(strikes + 20):
            extra = ["--resume", "state.ckpt"] if os.path.exists(checkpoint) else []
            p = self.start(name, folder, ["--checkpoint", "state.ckpt"] + extra)
            struck = attempt < strikes and strike(p, folder)
            try:
                out, err = p.communicate(timeout=600)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                return None, "hung"
            if struck:
                continue
            if p.returncode != 0:
                return None, f"exit {p.returncode}: {err.decode(errors='replace').strip()[:300]}"
            return self.result(name, folder), ""
        return None, "never ended"

    def kill_at_random(self, seconds):
        def strike(p, folder):
            time.sleep(self.rng.uniform(0.05, max(0.1, seconds * 0.9)))
            if p.poll() is not None:
                return False
            os.killpg(p.pid, signal.SIGKILL)
            return True
        return strike

    # Kills the moment a temporary file appears beside the checkpoint: a replacement
    # under way.
    def kill_at_write(self, seconds):
        def strike(p, folder):
            deadline = time.monotonic() + seconds * 2 + 5
            skip = self.rng.randrange(0, 3)
            while time.monotonic() < deadline and p.poll() is None:
                names = os.listdir(folder)
                # The lock (state.ckpt.lock) stands there while the run lasts.
                if any(n.startswith("state.ckpt") and n not in ("state.ckpt", "state.ckpt.lock")
                       for n in names):
                    if skip == 0:
                        os.killpg(p.pid, signal.SIGKILL)
                        return True
                    skip -= 1
                    time.sleep(0.01)
                time.sleep(0.0005)
            return False
        return strike

    def kills(self, count):
        for name in COMMANDS:
            whole, seconds = self.uninterrupted(name)
            for trial in range(count):
                aimed = trial % 2 == 1
                folder = tempfile.mkdtemp(prefix="trial-")
                strike = (self.kill_at_write if aimed else self.kill_at_random)(seconds)
                got, why = self.through_kills(name, folder, self.rng.randrange(1, 4), strike)
                ok = got == whole
                self.note("kill", ok, f"{name} #{trial} ({'at a write' if aimed else 'random'})"
                          + ("" if ok else " " + (why or "a different result")))
                if ok:
                    shutil.rmtree(folder)
                else:
                    print("      left in " + folder)

    def signals(self, count):
        for name in COMMANDS:
            whole, seconds = self.uninterrupted(name)
            for trial in range(count):
                sig = signal.SIGINT if trial % 2 == 0 else signal.SIGTERM
                folder = tempfile.mkdtemp(prefix="trial-")
                p = self.start(name, folder, ["--checkpoint", "state.ckpt"])
                time.sleep(self.rng.uniform(0.2, max(0.3, seconds * 0.8)))
                if p.poll() is None:
                    os.killpg(p.pid, sig)
                out, err = p.communicate(timeout=600)
                problems = []
                if p.returncode not in (0, 128 + sig):
                    problems.append(f"exit {p.returncode}")
                if p.returncode == 128 + sig and COMMANDS[name]["json"]:
                    try:
                        with open(os.path.join(folder, "result.json")) as f:
                            if json.load(f).get("partial") is not True:
                                problems.append("result not marked partial")
                    except (OSError, ValueError) as e:
                        problems.append(f"no partial result ({e})")
                leftovers = [n for n in os.listdir(folder) if ".tmp" in n or "~" in n]
                if leftovers:
                    problems.append("temporary files left: " + " ".join(leftovers))
                if os.path.exists(os.path.join(folder, "state.ckpt")):
                    got, why = self.through_kills(name, folder, 0, None)
                    if got != whole:
                        problems.append("resume: " + (why or "a different result"))
                self.note("signal", not problems,
                          f"{name} #{trial} ({signal.Signals(sig).name})"
                          + ("" if not problems else " " + "; ".join(problems)))
                if not problems:
                    shutil.rmtree(folder)
                else:
                    print("      left in " + folder)

    def mpi(self, count):
        mpirun = shutil.which("mpirun")
        if not mpirun:
            print("mpi: no mpirun; skipped")
            return
        env = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1",
                   OMPI_MCA_rmaps_base_oversubscribe="1")
        for name in [n for n in ("run", "match", "tune") if n in COMMANDS]:
            whole, seconds = self.uninterrupted(name)
            for trial in range(count):
                folder = tempfile.mkdtemp(prefix="trial-")
                spec = COMMANDS[name]
                args = [mpirun, "-n", "2", self.program] + spec["args"] + [
                    "-j", "1", "-q", "--json", "result.json", "--checkpoint", "state.ckpt"]
                p = subprocess.Popen(args, cwd=folder, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env, start_new_session=True)
                time.sleep(self.rng.uniform(0.5, max(0.6, seconds * 1.5)))
                victim = rank_process(p.pid, 1)
                if victim:
                    os.kill(victim, signal.SIGKILL)
                try:
                    p.communicate(timeout=120)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    self.note("mpi", False, f"{name} #{trial} the job hung after a rank's kill")
                    continue
                got, why = self.through_kills(name, folder, 0, None)
                ok = got == whole
                self.note("mpi", ok, f"{name} #{trial}" + ("" if ok else " " + (why or "differs")))
                if ok:
                    shutil.rmtree(folder)

    def hostile(self):
        long_name = "x" * 5000
        cases = [
            ["-n", ""], ["-n", "1"], ["-n", "33"], ["-n", "4x"], ["-n", "-4"], ["-n", "1e1"],
            ["--scoring", ""], ["--scoring", "both"], ["--seed", ""], ["--seed", "-1"],
            ["--seed", "18446744073709551616"], ["-j", "0"], ["-j", ""], ["-j", "99999"],
            ["--max-rounds", "0"], ["--games", "0"], ["--games", ""], ["--games", "1.5"],
            ["--strategy", ""], ["--strategy", "1,2,3"], ["--strategy", "1001,0,0,0,0,0"],
            ["--strategy", "search:"], ["--strategy", "net:"], ["--strategy", "net:/nonexistent"],
            ["--strategy", "nokind:1"], ["--seat", "5=random"], ["--seat", "x"],
            ["--json", ""], ["--json", "/"], ["--json", "missing/dir/r.json"],
            ["--json", long_name], ["--json", "a.json", "--csv", "a.json"],
            ["--per-game", "/dev/null/x"], ["--settings", "/nonexistent.ini"],
            ["--resume", "/nonexistent.ckpt"], ["--checkpoint", ""], ["--log", ""],
            ["--unknown-option"], ["nocommand"], ["-n", "4", "--strategy", "x" * 100000],
            ["match", "--sprt", ""], ["match", "--candidate", TUNED],
            ["match", "--candidate", TUNED, "--baseline", HAND, "--sprt", "1,0,0.05,0.05"],
            ["match", "--candidate", TUNED, "--baseline", HAND, "--sprt", "0,0.01,2,0.05"],
            ["tune", "--budget", "0"], ["tune", "--method", "magic"], ["tune", "--slot", "40"],
            ["tune", "--start", "1,2"], ["tune", "--lower", "600,0,0,0,0,0", "--upper",
                                         "500,1000,1000,1000,1000,1000"],
            ["tournament", "--entry", "a=random"], ["tournament", "--entry", "=random"],
            ["tournament", "--entry", "a=random", "--entry", "a=random"],
            ["tournament", "--entry", "a=random", "--entry", "b=random", "--anchor", ""],
            ["tournament", "--entry", "a=random", "--entry", "b=random", "--anchor", "c"],
            ["tournament", "--entry", "a=random", "--entry", "b=random", "--table-blocks", "0"],
            ["train"], ["train", "--model", ""], ["train", "--model", "m.net", "--curve", "m.net"],
            ["train", "--model", "m.net", "--checkpoint", "m.net"],
            ["train", "--model", "m.net", "--lambda", "2"],
            ["train", "--model", "m.net", "--hidden", "0"],
        ]
        # Files that are there before the command: a link naming another option's file
        # (whole or dangling), a file that is no results log.
        links = [
            (["--json", "x.json", "--csv", "y.json"], {"y.json": "x.json"}),
            (["--json", "x.json", "--csv", "y.json"], {"x.json": "keep.txt", "y.json": "keep.txt"}),
            (["--per-game", "pg", "--checkpoint", "c2.ckpt"], {"pg": "c2.ckpt"}),
            (["--json", "j", "--checkpoint", "c.ckpt"], {"j": "c.ckpt"}),
            (["train", "--model", "m.net", "--curve", "c.csv"], {"c.csv": "m.net"}),
        ]
        cases = [(c, {}) for c in cases] + links + [
            (["--log", "keep.txt"], {}), (["--json", "-"], {}), (["--games", "10", "--seed", "1",
                                                                  "--resume", "keep.txt"], {})]
        for case, made in cases:
            folder = tempfile.mkdtemp(prefix="trial-")
            with open(os.path.join(folder, "keep.txt"), "w") as f:
                f.write("kept\n")
            for link, target in made.items():
                os.symlink(target, os.path.join(folder, link))
            before = snapshot(folder)
            try:
                p = subprocess.run([self.program] + case, cwd=folder, capture_output=True,
                                   timeout=60)
                status, err = p.returncode, p.stderr.decode(errors="replace")
            except subprocess.TimeoutExpired:
                status, err = None, "timed out"
            problems = []
            if status != 2:
                problems.append(f"exit {status}")
            lines = [l for l in err.splitlines() if l.strip()]
            if not lines:
                problems.append("no message")
            if any(len(l) > 400 for l in lines):
                problems.append("a message line of %d characters" % max(len(l) for l in lines))
            if snapshot(folder) != before:
                problems.append("the folder changed")
            shown = " ".join(a if len(a) < 40 else a[:20] + "...(%d)" % len(a) for a in case)
            shown += "".join(f" [{l} -> {t}]" for l, t in made.items())
            self.note("hostile", not problems,
                      shown + ("" if not problems else ": " + "; ".join(problems)
                               + (" | " + lines[0][:160] if lines else "")))
            shutil.rmtree(folder)


def snapshot(folder):
    out = {}
    for dirpath, dirnames, filenames in os.walk(folder):
        for n in dirnames + filenames:
            path = os.path.join(dirpath, n)
            st = os.lstat(path)
            out[os.path.relpath(path, folder)] = (st.st_size, st.st_mtime_ns)
    return out


def rank_process(launcher, rank):
    wanted = b"OMPI_COMM_WORLD_RANK=%d" % rank
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", "rb") as f:
                stat = f.read()
            parent = int(stat[stat.rfind(b")") + 2:].split()[1])
            if parent != launcher:
                continue
            with open(f"/proc/{name}/environ", "rb") as f:
                if wanted in f.read().split(b"\0"):
                    return int(name)
        except (OSError, ValueError, IndexError):
            continue
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build/cli/tessarix-batch"))
    parser.add_argument("--kinds", default="kill,signal,mpi,hostile")
    parser.add_argument("--kills", type=int, default=8, help="kill trials per command")
    parser.add_argument("--signals", type=int, default=4, help="signal trials per command")
    parser.add_argument("--mpi-kills", type=int, default=2, help="rank kills per command")
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--only", help="commands to try, comma-separated")
    args = parser.parse_args()
    if args.only:
        for name in list(COMMANDS):
            if name not in args.only.split(","):
                del COMMANDS[name]
    trials = Trials(os.path.abspath(args.program), args.threads, random.Random(args.seed), False)
    kinds = args.kinds.split(",")
    if "hostile" in kinds:
        trials.hostile()
    if "kill" in kinds:
        trials.kills(args.kills)
    if "signal" in kinds:
        trials.signals(args.signals)
    if "mpi" in kinds:
        trials.mpi(args.mpi_kills)
    print()
    failed = False
    for kind, (passed, total) in trials.counts.items():
        print(f"{kind}: {passed} of {total} passed")
        failed = failed or passed != total
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
