#!/usr/bin/env bash
# Configures and builds into build/ (optimised at -O3 with debug info, Ninja), through ccache
# when it is installed; TESSARIX_JOBS compile jobs at once (all cores unless set).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TESSARIX_BUILD_DIR:-$ROOT/build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
cmake --build "$BUILD" --parallel "${TESSARIX_JOBS:-$(nproc)}"
