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

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$SAN -Werror" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
    "${launcher[@]}" "$@"
cmake --build "$BUILD" --parallel "$(nproc)"

cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_init_order=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
