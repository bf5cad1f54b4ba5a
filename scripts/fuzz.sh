#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes each for SECONDS (default 60), all at
# once, starting from the corpus in fuzz/corpus/ (copied: the repository's stays as it is).
# Prints the executions per target; any crash, leak or failed check fails the run and leaves
# the input in $BUILD_DIR/findings/. Without clang it says so and does nothing.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD_DIR=${BUILD_DIR:-build-fuzz}
TARGETS=(store_reader value_store level_reader)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed; skipped"
  exit 0
fi
mkdir -p "$BUILD_DIR"
# clang's warnings differ from g++'s; they stay in the log unless the build fails.
if ! { CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANGETS_FUZZ=ON \
         -DHANGETS_BUILD_TESTS=OFF -DHANGETS_BUILD_BENCH=OFF &&
       cmake --build "$BUILD_DIR" -j6 --target "${TARGETS[@]/#/fuzz_}"; } >"$BUILD_DIR/build.log" 2>&1; then
  tail -n 40 "$BUILD_DIR/build.log"
  echo "fuzz: build failed (log $BUILD_DIR/build.log)"
  exit 1
fi

work="$BUILD_DIR/fuzz-run"
rm -rf "$work"
mkdir -p "$work" "$BUILD_DIR/findings"
pids=()
for t in "${TARGETS[@]}"; do
  mkdir -p "$work/$t"
  cp fuzz/corpus/"$t"/* "$work/$t/"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD_DIR/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -rss_limit_mb=1024 \
    -artifact_prefix="$BUILD_DIR/findings/$t-" "$work/$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!TARGETS[@]}"; do
  t=${TARGETS[$i]}
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "fuzz: $t FAILED; log $work/$t.log:"
    tail -n 40 "$work/$t.log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -n 1)
  corpus=$(find "$work/$t" -type f | wc -l)
  echo "fuzz: $t: ${runs:-?} executions in ${SECONDS_EACH} s, corpus $corpus inputs"
done
exit "$failed"
