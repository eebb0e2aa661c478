#!/usr/bin/env bash
# Builds the tests with the address and undefined-behaviour sanitizers into
# build-asan/ and runs them, with the bot winning three story levels; any
# sanitizer report fails the run. The benchmarks are not built here.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
# Line tables are all a sanitizer report needs, and -O1 is what the
# sanitizers are made for: together they halve the build against -O2 -g.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBT_SANITIZE=ON -DBT_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build "$BUILD_DIR" -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitizers.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Three bot levels stand for all fifteen (each is minutes under the sanitizers).
# Tests that open a GL context run with two rasteriser threads and without the
# leak check: under load, LeakSanitizer's thread stop has crashed on exit while
# Mesa's threads wind down (seen once on 15 cores), and Mesa's memory is not ours.
GL_TESTS='Device|PlayFeel|TouchPlay|DesktopFlow|AdBack'
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1200 -E "BotWins|Determinism|RimWalk|$GL_TESTS"
LP_NUM_THREADS=2 ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1200 -R "$GL_TESTS" -E 'BotWins|Determinism'
# Likewise three walks at the jungle's rim stand for every spawn's.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1200 -R 'BotWins.*/(0|5|9)$|RimWalk.*/(Level0|Level9|FreeRoam)( |$)'
