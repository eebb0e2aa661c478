#!/usr/bin/env bash
# The tests of the web build: the navigation tests under Node against the
# browser's Recast module (scripts/web-nav-test.sh), then the browser test:
# builds the game (scripts/web.sh build) and plays it in headless Chromium
# (web/test.js). The screenshot is left in build-web/web-test.png.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-web}
BUILD_DIR="$BUILD_DIR" ./scripts/web.sh build
BUILD_DIR="${NAV_BUILD_DIR:-build-web-nav}" ./scripts/web-nav-test.sh
command -v sqlite3 >/dev/null || { echo "error: the sqlite3 tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
node web/test.js --dir "$BUILD_DIR" "$@"
