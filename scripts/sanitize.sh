#!/usr/bin/env bash
# Second build in build-san/: Debug, so every assert runs, with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors; then the whole suite, window tests
# offscreen. A sanitizer finding stops the faulty test instead of printing and going on.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TESSARIX_SAN_BUILD_DIR:-$ROOT/build-san}"
SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# Debug leaves NDEBUG unset, so the asserts run; -O1 instead of -O0 plays the long
# whole-game tests several times faster under the sanitizers and hides none of their
# findings.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$SAN -Werror" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
    "${launcher[@]}" "$@"
cmake --build "$BUILD" --parallel "$(nproc)"

cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_init_order=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The whole-game tests play one series in this many of their seeded ones here: every
# step costs many times more under the sanitizers, and the optimised run of the same
# suite has played them all (tests/testing/long_tests.h reads it).
export TESSARIX_LONG_TEST_SHARE="${TESSARIX_LONG_TEST_SHARE:-10}"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
