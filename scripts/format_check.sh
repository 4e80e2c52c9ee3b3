#!/usr/bin/env bash
# Checks that every tracked C++ source keeps the checked-in .clang-format layout; names
# the files that do not and fails. Changes nothing (clang-format -i FILE mends a file).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
if report="$(clang-format --dry-run -Werror "${files[@]}" 2>&1)"; then
    printf 'All %d C++ files formatted\n' "${#files[@]}"
    exit 0
fi
# Each finding starts "path:line:column: error:"; a file may have many.
mapfile -t bad < <(grep -oE '^[^:]+\.(h|cpp):[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
if ((${#bad[@]} == 0)); then
    printf '%s\n' "$report" >&2  # clang-format itself failed
    exit 1
fi
printf 'Not formatted (clang-format -i FILE mends one):\n' >&2
printf '  %s\n' "${bad[@]}" >&2
printf '%d of %d C++ files not formatted\n' "${#bad[@]}" "${#files[@]}" >&2
exit 1
