#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (the
# web build's toolchain and the browser of its test too).
# Only missing packages are installed: apt-get as root, sudo otherwise.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config xvfb xauth
  libgl1-mesa-dri libegl-mesa0 libgles2 mesa-utils
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libstb-dev
  libbullet-dev librecast-dev libtinygltf-dev nlohmann-json3-dev
  libsqlite3-dev sqlite3 libglm-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  emscripten chromium nodejs dpkg-dev python3 tcl
)
# npm may come with nodejs (as from NodeSource) or on its own (Debian's).
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: these packages are missing and neither root nor sudo is available:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${SUDO[@]}" apt-get update
  "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
