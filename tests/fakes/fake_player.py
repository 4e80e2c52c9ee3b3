#!/usr/bin/env python3
"""A player that speaks the protocol and misbehaves in the way its first argument names,
for the tests of the referee. Writes its process id (and any child's) to the file named
by the second argument, one a line, so a test can see that none is left.

  good        plays move 0, as a player should
  crash-start exits with status 3 before saying anything
  crash-mid   answers two requests, then dies of SIGSEGV
  no-ready    says its name and never ends the handshake
  unflushed   answers correctly, but into a buffer it never flushes
  silent      finishes the handshake and never answers a decision
  late        answers every decision after 1.5 s
  garbage     answers a decision with a line that is not of the protocol
  range       answers index 99
  huge        answers with one line of 10 MB
  no-newline  answers without ending the line, and waits
  extra       writes a stray line before each answer
  exit-early  exits with status 0 at its first decision
  no-term     ignores SIGTERM, quit and the end of its input, never answers a decision
  children    starts a child of its own in its group, then never answers
  flaky       plays move 0, but answers garbage to a decision whose key ends in 00, so
              that the same games fail on every run
  stubborn    plays move 0 with a child of its own beside it, but ignores SIGTERM, quit
              and the end of its input
"""
import os
import signal
import subprocess
import sys
import time

mode = sys.argv[1]
pids = sys.argv[2] if len(sys.argv) > 2 else None


def note(pid):
    if pids:
        with open(pids, "a") as f:
            f.write(f"{pid}\n")


note(os.getpid())
print(f"fake {mode} starting", file=sys.stderr, flush=True)
if mode == "crash-start":
    sys.exit(3)
deaf = mode in ("no-term", "stubborn")
if deaf:
    signal.signal(signal.SIGTERM, signal.SIG_IGN)

# A buffer larger than anything it writes, never flushed: a common fault.
out = open(1, "w", buffering=1 << 16) if mode == "unflushed" else sys.stdout


def say(text, end="\n"):
    out.write(text + end)
    if mode != "unflushed":
        out.flush()


answered = 0
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "tessarix":
        say("id name fake " + mode)
        say("option depth int 1 1 8")
        if mode == "no-ready":
            continue
        say("ready 1")
    elif words[0] == "ping":
        say("pong " + words[1])
    elif words[0] == "quit":
        if not deaf:
            break
    elif words[0] == "decide":
        rid = words[1]
        count = int(words[2])
        if mode == "crash-mid" and answered == 2:
            os.kill(os.getpid(), signal.SIGSEGV)
        if mode == "exit-early":
            sys.exit(0)
        if mode in ("silent", "no-term"):
            continue
        if mode in ("children", "stubborn") and answered == 0:
            child = subprocess.Popen(["sleep", "30"])
            note(child.pid)
            if mode == "children":
                continue
        if mode == "late":
            time.sleep(1.5)
        if mode == "flaky" and any(words[4 + 3 * i].endswith("00") for i in range(count)):
            say("not today")
            continue
        if mode == "garbage":
            say("i think figure 2")
            continue
        if mode == "range":
            say(f"move {rid} " + " ".join(["99"] * count))
            continue
        if mode == "huge":
            say("move " + rid + " " + "0" * 10_000_000)
            continue
        if mode == "extra":
            say("thinking...")
        answer = f"move {rid} " + " ".join(["0"] * count)
        if mode == "no-newline":
            say(answer, end="")
            continue
        say(answer)
        answered += 1
if deaf:
    time.sleep(60)  # deaf to quit and to the end of its input too
