#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address and undefined-
# behaviour sanitizers on) into build-fuzz/ and runs each for a bounded time
# (FUZZ_SECONDS, 30 by default) from its committed corpus plus seeds from the
# shipped files. A crash input is copied into fuzz/corpus/<target>/ as a
# regression case, and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
SECONDS_EACH=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBT_FUZZ=ON \
  -DBT_BUILD_TESTS=OFF -DBT_BUILD_BENCH=OFF -DBT_BUILD_DEVICE=OFF
cmake --build "$BUILD_DIR" -j "$JOBS" --target bt_fuzz_all
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitizers.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export BT_ASSET_DIR=$PWD/assets

failed=0
for target in scene settings consent navcache; do
  work="$BUILD_DIR/fuzz-work/$target"
  crashes="$BUILD_DIR/fuzz-crashes/$target"
  mkdir -p "$work" "$crashes"
  seeds=("fuzz/corpus/$target")
  if [ "$target" = scene ]; then seeds+=(assets/scenes assets/prefabs); fi
  echo "fuzzing $target for $SECONDS_EACH s"
  if ! "$BUILD_DIR/fuzz/bt_fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "${seeds[@]}" >"$BUILD_DIR/fuzz-$target.log" 2>&1; then
    failed=1
    tail -n 60 "$BUILD_DIR/fuzz-$target.log"
    for crash in "$crashes"/*; do
      [ -f "$crash" ] || continue
      cp "$crash" "fuzz/corpus/$target/regression-$(basename "$crash")"
      echo "fuzz: $target found $(basename "$crash"); kept as fuzz/corpus/$target/regression-$(basename "$crash")"
    done
  else
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$BUILD_DIR/fuzz-$target.log" || true
  fi
done
exit $failed
