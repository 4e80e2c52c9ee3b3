#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for the given number of
# seconds (default 20) on the checked-in seeds, one after the other. Without clang
# or libFuzzer it says so and succeeds: the fuzz targets are then skipped.
#
#   bash scripts/fuzz.sh             # each target 20 s
#   bash scripts/fuzz.sh 3600        # each target an hour
#   bash scripts/fuzz.sh 60 settings # one target; extra libFuzzer options may follow
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TESSARIX_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-20}"
shift || true
TARGETS=(number_forms ini_document settings saved_game run_checkpoint match_checkpoint tune_checkpoint
  tournament_checkpoint train_checkpoint model_file position_text
  protocol_answer)
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  TARGETS=("$1")
  shift
fi

CXX="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$CXX" ] || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  "$CXX" -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "fuzz: clang with libFuzzer not found; fuzz targets skipped"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$CXX" -DTESSARIX_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" --target "${TARGETS[@]/%/_fuzz}"

for target in "${TARGETS[@]}"; do
  # New inputs go to a scratch corpus; the checked-in seeds are only read.
  corpus="$BUILD/corpus/$target"
  mkdir -p "$corpus" "$BUILD/crashes"
  echo "fuzz: $target for ${SECONDS_EACH} s"
  "$BUILD/tests/fuzz/${target}_fuzz" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -artifact_prefix="$BUILD/crashes/${target}-" "$@" "$corpus" "$ROOT/tests/fuzz/corpus/$target"
done
