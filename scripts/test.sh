#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (the engine signature among them);
# then the same suite once more in a Debug build under the address and undefined-behaviour
# sanitizers with warnings as errors, and last the layout check of the sources.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TESSARIX_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"
(cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)")
"$ROOT/scripts/sanitize.sh"
"$ROOT/scripts/format_check.sh"
