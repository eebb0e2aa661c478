#!/bin/sh
# Photographs every screen and panel at 640x360, 844x390, 1280x720 and
# 1920x1080 with the real renderer offscreen and tiles them into
# docs/screens/ (one sheet per size and an index). Takes about four minutes:
# every scene runs in real time, so it is not part of ctest.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target bt_contact_sheet -j "${JOBS:-6}"
SDL_VIDEODRIVER=offscreen "$BUILD_DIR/tests/frontend/bt_contact_sheet" "${1:-docs/screens}"
