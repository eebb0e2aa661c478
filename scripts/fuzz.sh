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
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DBT_BUILD_TESTS=OFF -DBT_BUILD_BENCH=OFF -DBT_BUILD_DEVICE=OFF
cmake --build "$BUILD_DIR" -j "$JOBS" --target bt_fuzz_all
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitizers.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export BT_ASSET_DIR=$PWD/assets

# One fuzzer per core at a time (each is single-threaded); the results are
# told in a fixed order once a batch is done.
fuzz_one() {
  local target=$1
  local work="$BUILD_DIR/fuzz-work/$target" crashes="$BUILD_DIR/fuzz-crashes/$target"
  mkdir -p "$work" "$crashes"
  local seeds=("fuzz/corpus/$target")
  case "$target" in
    scene) seeds+=(assets/scenes assets/prefabs) ;;
    image) seeds+=(assets/textures) ;;
    model) seeds+=(assets/models) ;;
  esac
  "$BUILD_DIR/fuzz/bt_fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "${seeds[@]}" >"$BUILD_DIR/fuzz-$target.log" 2>&1
}

report() {
  local target=$1 rc=$2
  local crashes="$BUILD_DIR/fuzz-crashes/$target"
  echo "fuzzed $target for $SECONDS_EACH s"
  if [ "$rc" != 0 ]; then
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
}

failed=0
targets=(scene settings consent navcache image model)
for ((i = 0; i < ${#targets[@]}; i += JOBS)); do
  batch=("${targets[@]:i:JOBS}")
  pids=()
  for target in "${batch[@]}"; do
    fuzz_one "$target" &
    pids+=($!)
  done
  for j in "${!batch[@]}"; do
    rc=0
    wait "${pids[$j]}" || rc=$?
    report "${batch[$j]}" "$rc"
  done
done
exit $failed
