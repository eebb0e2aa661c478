#!/usr/bin/env bash
# Builds everything (the benchmarks too, without running them) and runs every
# test; then, where the browser and the web toolchain are installed (the
# install script installs them), the web build's tests: navigation under Node
# and the game in headless Chromium (scripts/web-test.sh). BT_WEB_TEST=0 skips
# the web part.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

web=0
if [ "${BT_WEB_TEST:-1}" != 0 ]; then
  if command -v chromium >/dev/null && command -v emcc >/dev/null && command -v npm >/dev/null; then
    web=1
  else
    echo "note: chromium, emcc or npm is missing: the web build's tests are skipped"
  fi
fi

# The web libraries' configure steps run one check at a time, so they build
# beside the desktop build rather than after it.
deps_pid=
if [ "$web" = 1 ]; then
  mkdir -p "${BUILD_DIR:-build}"
  deps_log="${BUILD_DIR:-build}/web-deps.log"
  ./scripts/web-deps.sh >"$deps_log" 2>&1 &
  deps_pid=$!
fi
finish_deps() {
  [ -n "$deps_pid" ] || return 0
  local rc=0
  wait "$deps_pid" || rc=$?
  deps_pid=
  if [ "$rc" != 0 ]; then
    tail -n 40 "$deps_log" >&2
    echo "error: building the web libraries failed (log: $deps_log)" >&2
    return "$rc"
  fi
}
trap '[ -z "$deps_pid" ] || kill "$deps_pid" 2>/dev/null || true' EXIT

./scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600

if [ "$web" = 1 ]; then
  finish_deps
  BUILD_DIR="${WEB_BUILD_DIR:-build-web}" ./scripts/web-test.sh
fi
