#!/usr/bin/env bash
# The navigation tests against the web build's navigation (the browser's Recast
# module, web/nav.js), run by Node: builds bt_nav and tests/platform/nav with
# the web toolchain into build-web-nav/ and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-web-nav}
JOBS=${JOBS:-$(nproc)}
# The Recast module comes from web/node_modules, installed from the lock file.
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  # Cached packages first (still checked against the lock file's hashes); once more on a network hiccup.
  (cd web && { npm ci --prefer-offline --no-audit --no-fund || { sleep 10; npm ci --prefer-offline --no-audit --no-fund; }; })
fi
[ -d /usr/src/googletest ] || { echo "error: /usr/src/googletest is missing (libgtest-dev; scripts/install-deps.sh)" >&2; exit 1; }
# Node (run by emscripten) finds acorn and the like among Debian's modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBT_WEB_NAV_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target nav_tests
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600
