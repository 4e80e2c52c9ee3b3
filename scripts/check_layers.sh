#!/usr/bin/env bash
# The rooms of the experiment library, the MPI transport and the command-line program, with
# the rooms each may include. An include of any other room (one above it, or a sibling) is
# printed and fails the check; the engine, storage and support lie below them all.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
declare -A MAY=(
  [experiment/core]=""
  [experiment/stats]="experiment/core"
  [experiment/model]="experiment/core"
  [experiment/players]="experiment/core experiment/stats experiment/model"
  [experiment/runs]="experiment/core experiment/stats experiment/model experiment/players"
  [experiment/tournament]="experiment/core experiment/stats experiment/model experiment/players experiment/runs"
  [experiment/tune]="experiment/core experiment/stats experiment/model experiment/players"
  [experiment/optimise]="experiment/core experiment/stats experiment/model experiment/players experiment/runs experiment/tune"
  [experiment/training]="experiment/core experiment/stats experiment/model experiment/players experiment/runs"
  [distributed/protocol]="experiment/core experiment/stats experiment/model experiment/players experiment/runs"
  [distributed]="experiment/core experiment/stats experiment/model experiment/players experiment/runs"
  [cli/context]="experiment"
  [cli/reports]="experiment cli/context"
  [cli/commands]="experiment cli/context cli/reports"
  [cli/program]="experiment distributed cli/context cli/reports cli/commands"
)
status=0
for room in "${!MAY[@]}"; do
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    case "$target" in engine/* | storage/* | support/core/*) continue ;; esac
    case "$target" in "$room"/*) continue ;; esac
    ok=0
    for allowed in ${MAY[$room]}; do
      case "$target" in "$allowed"/*) ok=1 ;; esac
    done
    if ((!ok)); then
      echo "$file: includes $target, which $room may not use"
      status=1
    fi
  done < <(cd "$ROOT" && grep -rn --include='*.h' --include='*.cpp' '#include "' "$room" || true)
done
exit $status
