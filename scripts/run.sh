#!/usr/bin/env bash
# Builds the game and starts it; arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec "${BUILD_DIR:-build}/burrowtide" "$@"
