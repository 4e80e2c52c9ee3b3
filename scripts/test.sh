#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (the engine signature among them);
# then the same suite once more in a Debug build under the address and undefined-behaviour
# sanitizers with warnings as errors, a few seconds of fuzzing for each file reader
# (TESSARIX_FUZZ_SECONDS each, 5 unless set), and last the layout check of the sources.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TESSARIX_BUILD_DIR:-$ROOT/build}"
# The three builds go through ccache when it is installed. Keyed by paths relative to the
# clone and not by the build folder, its objects serve a fresh clone anywhere else too.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)")
"$ROOT/scripts/sanitize.sh"
"$ROOT/scripts/fuzz.sh" "${TESSARIX_FUZZ_SECONDS:-5}"
"$ROOT/scripts/format_check.sh"
