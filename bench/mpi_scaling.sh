#!/usr/bin/env bash
# Scaling of tessarix-batch as an MPI job: the same run (4 players, two weight sets and
# two random players, seats rotated) as 1 process and as 2 processes of one thread each,
# timed by hyperfine; its summary line gives the speed-up ("... times faster than").
# On a 2-core machine the target is at least 1.8. The figures mean something only on an
# otherwise idle machine: the load is printed before and after. User + System is the
# processor time of all processes, so it shows the job's own cost apart from the load.
# The run is long enough (about 10 s on one core) that mpirun's start, some 0.3 s in
# either case, does not hide the gain.
#
#   bash bench/mpi_scaling.sh             # 150000 games, 3 runs each
#   bash bench/mpi_scaling.sh 400000 5    # games, runs
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PROGRAM="${TESSARIX_BUILD_DIR:-$ROOT/build}/cli/tessarix-batch"
GAMES="${1:-150000}"
RUNS="${2:-3}"
if ! command -v hyperfine >/dev/null; then
  echo "mpi_scaling: needs hyperfine (Debian: apt-get install hyperfine)" >&2
  exit 1
fi
# Open MPI refuses to run as root unless told to.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

ARGS="--players 4 --strategy 500,1000,200,800,60,600 --strategy 100,50,0,300,0,200"
ARGS+=" --rotate --seed 1 -q --games $GAMES -j 1"
echo "load before: $(cat /proc/loadavg)"
hyperfine --warmup 1 --runs "$RUNS" \
  -n "1 process, 1 thread" "mpirun -np 1 $PROGRAM $ARGS" \
  -n "2 processes, 1 thread each" "mpirun -np 2 $PROGRAM $ARGS" \
  -n "no launcher, 1 thread" "$PROGRAM $ARGS"
echo "load after: $(cat /proc/loadavg)"
