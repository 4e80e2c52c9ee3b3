#!/usr/bin/env bash
# Scaling of tessarix-batch as an MPI job against threads in one process, timed by
# hyperfine: the same run (4 players, two weight sets and two random players, seats
# rotated) as 1, 2, 4, 8 and 12 processes of one thread each and as one process of as
# many threads; then the largest count again with one core disturbed by a busy loop, as
# a node of a cluster may be. The table gives the seconds (mean of the runs), the speed-up
# over one process of one thread and the efficiency (speed-up / processes), and the
# processor time of all processes (user + system), which shows the job's own cost apart
# from the load: the wall figures mean something only on an otherwise idle machine, so the
# load is printed before and after.
#
# The processes are not bound to cores, as the threads are not, so that on a shared
# machine the system moves both away from cores that others keep busy; mpirun alone
# would bind one or two processes to the first cores. mpirun's start, 0.4 to 0.9 s here
# for 12 processes, counts in every figure: 0.9 x 12 needs a run of over a minute on one
# core, hence the default of 2.4 million games (some 80 s on one core).
#
# In the disturbed case every process is bound to one core (process r on core r) and the
# threads of the one process to the same cores, and a busy loop runs on core 1 beside
# process 1 (or the threads there). Chunks handed out as the processes ask let the others
# take over what the disturbed one cannot play.
#
#   bash bench/mpi_scaling.sh                    # 2400000 games, 3 runs, 1 2 4 8 12
#   bash bench/mpi_scaling.sh 1200000 5 "1 4 12" # games, runs, counts
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PROGRAM="${TESSARIX_BUILD_DIR:-$ROOT/build}/cli/tessarix-batch"
GAMES="${1:-2400000}"
RUNS="${2:-3}"
COUNTS="${3:-1 2 4 8 12}"
for tool in hyperfine mpirun taskset python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "mpi_scaling: needs $tool (Debian: apt-get install hyperfine openmpi-bin util-linux python3)" >&2
    exit 1
  fi
done
LARGEST=0
for p in $COUNTS; do ((p > LARGEST)) && LARGEST=$p; done
if ((LARGEST > $(nproc))); then
  echo "mpi_scaling: $LARGEST processes need as many cores; this machine has $(nproc)" >&2
  exit 1
fi
# Open MPI refuses to run as root unless told to.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

ARGS="--players 4 --strategy 500,1000,200,800,60,600 --strategy 100,50,0,300,0,200"
ARGS+=" --rotate --seed 1 -q --games $GAMES"
OUT="$(mktemp -d)"
BUSY=""
trap '[[ -n $BUSY ]] && kill "$BUSY" 2>/dev/null; rm -rf "$OUT"' EXIT

echo "load before: $(cat /proc/loadavg)"
commands=()
for p in $COUNTS; do
  commands+=(-n "mpi $p" "mpirun -np $p --bind-to none $PROGRAM $ARGS -j 1")
  ((p > 1)) && commands+=(-n "threads $p" "$PROGRAM $ARGS -j $p")
done
hyperfine --runs "$RUNS" --export-json "$OUT/scaling.json" "${commands[@]}"

last=$((LARGEST - 1))
taskset -c 1 bash -c 'while :; do :; done' &
BUSY=$!
hyperfine --runs "$RUNS" --export-json "$OUT/disturbed.json" \
  -n "mpi $LARGEST disturbed" \
  "mpirun -np $LARGEST --map-by core --bind-to core $PROGRAM $ARGS -j 1" \
  -n "threads $LARGEST disturbed" "taskset -c 0-$last $PROGRAM $ARGS -j $LARGEST"
kill "$BUSY"
BUSY=""
echo "load after: $(cat /proc/loadavg)"

python3 - "$OUT/scaling.json" "$OUT/disturbed.json" <<'PY'
import json, sys
rows = [r for f in sys.argv[1:] for r in json.load(open(f))["results"]]
one = next(r["mean"] for r in rows if r["command"] == "mpi 1")
print(f"\n{'':24} {'seconds':>8} {'speed-up':>9} {'efficiency':>10} {'cpu s':>7}")
for r in rows:
    p = int(r["command"].split()[1])
    s = one / r["mean"]
    print(f"{r['command']:24} {r['mean']:8.2f} {s:9.2f} {s / p:10.2f} "
          f"{r['user'] + r['system']:7.1f}")
PY
