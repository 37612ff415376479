#!/usr/bin/env bash
# Prepares everything the browser build needs on a fresh Debian machine and builds the
# third-party static libraries (SDL2, Bullet, SQLite) once into a cache outside the build
# tree, because SDL's configure alone takes minutes through emcc. Later calls find the cache
# and return at once.
#
#   scripts/bootstrap_web.sh [CACHE_DIR]     (default: $HR_WEB_CACHE or ~/.cache/hooprunner-web)
#   scripts/bootstrap_web.sh --check [CACHE_DIR]
#                          installs and builds nothing: exit 0 when the tools are installed
#                          and the libraries built, 1 otherwise
#
# The libraries go to CACHE_DIR/prefix, which the browser build's HR_WEB_PREFIX names.
set -euo pipefail

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
cache=${1:-${HR_WEB_CACHE:-$HOME/.cache/hooprunner-web}}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=2
# Bumped when the libraries' build flags change: the prefix is then built afresh instead of
# mixing objects of two configurations.
stamp="libraries v1"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

packages=(emscripten chromium nodejs npm tcl dpkg-dev xz-utils gzip python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The machine's node may come from elsewhere than Debian; npm and node are then present
# without the Debian packages, and installing those would conflict.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}")
  missing=("${missing[@]/npm/}")
fi
read -r -a missing <<<"${missing[*]}"
if [ "$check" = 1 ]; then
  [ ${#missing[@]} -eq 0 ] && [ "$(cat "$cache/prefix/.done" 2>/dev/null)" = "$stamp" ]
  exit
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap_web: installing ${missing[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# puppeteer-core drives the system's Chromium; it downloads no browser of its own.
if [ ! -d "$root/web/test/node_modules/puppeteer-core" ]; then
  echo "bootstrap_web: installing puppeteer-core"
  (cd "$root/web/test" && npm ci --no-audit --no-fund --loglevel=error)
fi

prefix="$cache/prefix"
if [ "$(cat "$prefix/.done" 2>/dev/null)" = "$stamp" ]; then
  exit 0
fi
rm -rf "$prefix"

mkdir -p "$cache/src"
cd "$cache/src"

# Source packages come through a deb-src entry for the same mirror, suites and key as the
# machine's own Debian sources.
if ! ls -d libsdl2-2* bullet-3* sqlite3-3* >/dev/null 2>&1; then
  srcs=/etc/apt/sources.list.d/hooprunner-web-src.sources
  if ! apt-get source --download-only --print-uris libsdl2 >/dev/null 2>&1; then
    base=/etc/apt/sources.list.d/debian.sources
    [ -f "$base" ] || { echo "bootstrap_web: no $base to derive a deb-src entry from" >&2; exit 1; }
    sed 's/^Types: deb$/Types: deb-src/' "$base" | $sudo tee "$srcs" >/dev/null
    $sudo apt-get update -qq
  fi
  apt-get source --download-only libsdl2 bullet sqlite3 >/dev/null
  for dsc in *.dsc; do
    dpkg-source -x --skip-patches "$dsc" >/dev/null 2>&1 || dpkg-source -x "$dsc" >/dev/null
  done
fi
sdl_src=$(ls -d libsdl2-2*/ | head -1)
bullet_src=$(ls -d bullet-3*/ | head -1)
sqlite_src=$(ls -d sqlite3-3*/ | head -1)

export NODE_PATH=/usr/share/nodejs
mkdir -p "$prefix/lib" "$prefix/include"

echo "bootstrap_web: building SDL2 from $sdl_src (configure takes a few minutes)"
rm -rf build-sdl
emcmake cmake -S "$sdl_src" -B build-sdl -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF >build-sdl.log 2>&1 || { tail -30 build-sdl.log >&2; exit 1; }
cmake --build build-sdl -j "$jobs" >>build-sdl.log 2>&1 || { tail -30 build-sdl.log >&2; exit 1; }
cmake --install build-sdl >>build-sdl.log 2>&1

echo "bootstrap_web: building Bullet from $bullet_src"
rm -rf build-bullet && mkdir build-bullet
for unit in btBulletCollisionAll btBulletDynamicsAll btLinearMathAll; do
  em++ -O2 -std=c++17 -w -I"$bullet_src/src" -c "$bullet_src/src/$unit.cpp" \
    -o "build-bullet/$unit.o" &
  # Two compilers at a time at most.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
done
wait
emar rcs "$prefix/lib/libbullet.a" build-bullet/*.o
mkdir -p "$prefix/include/bullet"
(cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)

echo "bootstrap_web: building SQLite from $sqlite_src"
if [ ! -f "$sqlite_src/sqlite3.c" ]; then
  (cd "$sqlite_src" && ./configure >/dev/null && make sqlite3.c >/dev/null)
fi
emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -w -c "$sqlite_src/sqlite3.c" \
  -o build-sqlite3.o
emar rcs "$prefix/lib/libsqlite3.a" build-sqlite3.o
cp "$sqlite_src/sqlite3.h" "$prefix/include/"

echo "$stamp" >"$prefix/.done"
echo "bootstrap_web: libraries ready in $prefix"
