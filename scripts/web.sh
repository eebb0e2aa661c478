#!/usr/bin/env bash
# The game in a browser: builds the web target into build-web/ and serves it on
# 127.0.0.1 (http://127.0.0.1:${PORT:-8080}/).
#   ./scripts/web.sh          builds, then serves
#   ./scripts/web.sh build    only builds
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web-deps.sh
# The Recast module the game navigates with (and the browser test's driver)
# come from web/node_modules, installed from the lock file when it is missing
# or older than the lock file.
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  # Cached packages first (still checked against the lock file's hashes); once more on a network hiccup.
  (cd web && { npm ci --prefer-offline --no-audit --no-fund || { sleep 10; npm ci --prefer-offline --no-audit --no-fund; }; })
fi
BUILD_DIR=${BUILD_DIR:-build-web}
JOBS=${JOBS:-$(nproc)}
# Node (run by emscripten) finds acorn and the like among Debian's modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
  -DBT_WEB=ON -DBT_BUILD_TESTS=OFF -DBT_BUILD_BENCH=OFF \
  -DBT_WEB_CACHE="${BT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/burrowtide-web}"
cmake --build "$BUILD_DIR" -j "$JOBS" --target burrowtide
case "${1:-serve}" in
  build) ;;
  serve) exec python3 web/serve.py --dir "$BUILD_DIR" --port "${PORT:-8080}" ;;
  *) echo "usage: $0 [build|serve]" >&2; exit 2 ;;
esac
