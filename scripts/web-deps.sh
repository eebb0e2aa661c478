#!/usr/bin/env bash
# Installs what the web build needs and builds the libraries it links for
# wasm into a cache outside the source tree; what is already built is kept.
# Emscripten's ports would try to download, so SDL2, SDL2_mixer, Bullet and
# SQLite come from Debian's source packages instead.
set -euo pipefail
cd "$(dirname "$0")/.."

CACHE=${BT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/burrowtide-web}
PREFIX="$CACHE/prefix"
JOBS=${JOBS:-$(nproc)}

PACKAGES=(
  emscripten cmake ninja-build pkg-config dpkg-dev python3 tcl
  libstb-dev libtinygltf-dev nlohmann-json3-dev libglm-dev fonts-dejavu-core
  chromium
)

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  SUDO=(no_root)
fi
no_root() {
  echo "error: '$*' needs root, and neither root nor sudo is available; run it as root and this again" >&2
  exit 1
}
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing Debian packages: ${missing[*]}"
  if ! "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${SUDO[@]}" apt-get update
    "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

# Source packages come from the same mirror as the binaries: the deb-src entry
# is the machine's own apt source with its type changed, never a new host.
ensure_deb_src() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return; fi
  local src=/etc/apt/sources.list.d/debian.sources out=/etc/apt/sources.list.d/burrowtide-src.sources
  if [ -f "$src" ]; then
    sed -e 's/^Types:.*/Types: deb-src/' "$src" | "${SUDO[@]}" tee "$out" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' \
      | "${SUDO[@]}" tee /etc/apt/sources.list.d/burrowtide-src.list >/dev/null
  else
    echo "error: no apt source file to derive a deb-src entry from" >&2
    exit 1
  fi
  "${SUDO[@]}" apt-get update
}

# fetch <source package>: unpacks it under $CACHE/src and prints its folder.
fetch() {
  local pkg=$1 dir
  mkdir -p "$CACHE/src/$pkg"
  dir=$(find "$CACHE/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
  if [ -z "$dir" ]; then
    ensure_deb_src >&2
    (cd "$CACHE/src/$pkg" && apt-get source -q "$pkg" >&2)
    dir=$(find "$CACHE/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
  fi
  echo "$dir"
}

# One thread and no exceptions in the libraries: the game runs single-threaded
# in the page, and none of these libraries throw.
CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX")

# cmake_lib <library it installs> <source package> <build folder> <its options...>:
# configures, builds and installs one CMake library, unless it is there already.
cmake_lib() {
  local lib=$1 pkg=$2 dir=$CACHE/build/$3 s
  shift 3
  [ -f "$PREFIX/lib/$lib" ] && return
  s=$(fetch "$pkg")
  emcmake cmake -S "$s" -B "$dir" "${CMAKE_COMMON[@]}" "$@"
  cmake --build "$dir" -j "$JOBS"
  cmake --install "$dir"
}

build_sdl2() {
  cmake_lib libSDL2.a libsdl2 sdl2 \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

build_mixer() {
  cmake_lib libSDL2_mixer.a libsdl2-mixer mixer \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_DEPS_SHARED=OFF
}

build_bullet() {
  cmake_lib libBulletDynamics.a bullet bullet \
    -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBULLET2_MULTITHREADING=OFF
}

# SQLite's source tree makes its one-file amalgamation with a native tool run
# (tclsh); that file is then compiled for wasm. Exclusive locking keeps the
# write-ahead log's index in memory: the browser's file system has no shared
# memory to map, and one page is the only user of the file.
build_sqlite() {
  [ -f "$PREFIX/lib/libsqlite3.a" ] && return
  local s b; s=$(fetch sqlite3); b="$CACHE/build/sqlite"
  mkdir -p "$b"
  if [ ! -f "$b/sqlite3.c" ]; then
    if [ -f "$s/sqlite3.c" ]; then
      cp "$s/sqlite3.c" "$s/sqlite3.h" "$b/"
    else
      (cd "$b" && "$s/configure" --disable-tcl >/dev/null && make -j "$JOBS" sqlite3.c >/dev/null)
    fi
  fi
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$PREFIX/include/"
}

# Header-only libraries compile from Debian's headers through a folder of
# their own, so the wasm build does not see the rest of /usr/include.
link_headers() {
  local inc="$CACHE/include"
  mkdir -p "$inc"
  ln -sfn /usr/include/nlohmann "$inc/nlohmann"
  ln -sfn /usr/include/glm "$inc/glm"
  ln -sfn /usr/include/stb "$inc/stb"
  ln -sfn /usr/include/tiny_gltf.h "$inc/tiny_gltf.h"
}

mkdir -p "$CACHE"
link_headers
# SDL2's configure runs its checks one at a time (minutes): SQLite and Bullet
# build meanwhile. The source packages are fetched first, one apt at a time.
for pkg in libsdl2 libsdl2-mixer; do fetch "$pkg" >/dev/null; done
(build_sdl2; build_mixer) &  # errexit holds in the subshell: a failed step stops it
sdl_pid=$!
trap 'kill "$sdl_pid" 2>/dev/null || true' EXIT
build_sqlite
build_bullet
wait "$sdl_pid"
echo "web libraries ready in $PREFIX"
