#!/usr/bin/env bash
# Scaling of `tessarix-batch train` as an MPI job, timed by hyperfine: the same training
# (4 players, the default network, opponents and batches of 32 games, no learning curve)
# as one process of one thread, as K processes of one thread each under mpirun, and as
# one process of K threads. Every run trains the same model, byte for byte (the script
# checks), so the figures compare like with like. The table gives the seconds (mean of
# the runs, with their spread), the rate in games a second, the speed-up over one process
# of one thread and the efficiency (speed-up / K), and the processor time of all
# processes; the load is printed before and after, since on a shared machine the wall
# figures move with it.
#
# mpirun's own start (0.4 to 0.9 s here) counts in every mpirun figure; it is timed
# apart on a job of no games, and the column "less start" leaves it out.
#
#   bash bench/train_scaling.sh                 # 4000 games, 3 runs, K = 2 4
#   bash bench/train_scaling.sh 8000 5 "2 4 8"  # games, runs, K
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PROGRAM="${TESSARIX_BUILD_DIR:-$ROOT/build}/cli/tessarix-batch"
GAMES="${1:-4000}"
RUNS="${2:-3}"
COUNTS="${3:-2 4}"
for tool in hyperfine mpirun python3 sha256sum; do
  if ! command -v "$tool" >/dev/null; then
    echo "train_scaling: needs $tool (Debian: apt-get install hyperfine openmpi-bin python3 coreutils)" >&2
    exit 1
  fi
done
# Open MPI refuses to run as root unless told to.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
ARGS="train --players 4 --games $GAMES --seed 1 --curve-games 0 -q"

echo "load before: $(cat /proc/loadavg)"
commands=(-n "one process, 1 thread" "$PROGRAM $ARGS -j 1 --model $OUT/one.net")
for k in $COUNTS; do
  commands+=(-n "mpirun -np $k, 1 thread each"
    "mpirun -np $k --bind-to none $PROGRAM $ARGS -j 1 --model $OUT/mpi$k.net")
  commands+=(-n "one process, $k threads" "$PROGRAM $ARGS -j $k --model $OUT/threads$k.net")
  # A job that trains nothing: mpirun's start and the job's end.
  commands+=(-n "mpirun -np $k, no games"
    "mpirun -np $k --bind-to none $PROGRAM --players 4 --games 4 -q -j 1")
done
hyperfine --runs "$RUNS" --export-json "$OUT/times.json" "${commands[@]}"
echo "load after: $(cat /proc/loadavg)"

hashes=$(sha256sum "$OUT"/*.net | cut -d' ' -f1 | sort -u | wc -l)
if [[ $hashes != 1 ]]; then
  echo "train_scaling: the models differ" >&2
  sha256sum "$OUT"/*.net >&2
  exit 1
fi
echo "every model the same bytes: $(sha256sum "$OUT/one.net" | cut -c1-16)"

# The training's own rate under mpirun leaves out the start of a job of no games; the
# efficiency columns are the speed-up over one process of one thread, divided by K.
python3 - "$OUT/times.json" "$GAMES" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["results"]
games = int(sys.argv[2])
one = next(r["mean"] for r in rows if r["command"] == "one process, 1 thread")
start = {r["command"].split(",")[0]: r["mean"] for r in rows if "no games" in r["command"]}
print(f"\n{'':30} {'seconds':>13} {'games/s':>8} {'efficiency':>10} {'less start':>10} {'cpu s':>6}")
for r in rows:
    name = r["command"]
    spread = f"{r['mean']:.2f} ±{r['stddev'] or 0:.2f}"
    if "no games" in name:
        print(f"{name:30} {spread:>13}")
        continue
    k = int(name.split("np ")[1].split(",")[0]) if "np " in name else int(name.split(", ")[1].split()[0])
    own = r["mean"] - start[name.split(",")[0]] if "mpirun" in name else r["mean"]
    print(f"{name:30} {spread:>13} {games / r['mean']:8.0f} {one / r['mean'] / k:10.2f} "
          f"{one / own / k if own > 0 else float('nan'):10.2f} {r['user'] + r['system']:6.1f}")
PY
