#!/usr/bin/env bash
# The browser test of the web build: builds it (scripts/web.sh build), then
# plays it in headless Chromium (web/test.js). The screenshot is left in
# build-web/web-test.png.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-web}
BUILD_DIR="$BUILD_DIR" ./scripts/web.sh build
if [ ! -d web/node_modules/puppeteer-core ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
command -v sqlite3 >/dev/null || { echo "error: the sqlite3 tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
node web/test.js --dir "$BUILD_DIR" "$@"
