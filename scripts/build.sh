#!/usr/bin/env bash
# Configures and builds the tree. Usage: scripts/build.sh [x86_64|i686] [build-folder]
# i686 compiles every source file to objects only (the 32-bit check build: nothing is linked
# and nothing runs, since these machines cannot execute 32-bit code).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
ARCH="${1:-x86_64}"
TRIPLE="$ARCH-w64-mingw32"
BUILD_DIR="${2:-$TOP/build${ARCH/x86_64/}}"
[ "$ARCH" = i686 ] && BUILD_DIR="${2:-$TOP/build-i686}"
DEPS_CACHE="${CALYXO_DEPS_CACHE:-/var/cache/calyxo-deps}"
# ccache keys on paths relative to the checkout and not on the build folder, so a fresh clone in
# another folder (as CI makes) reuses the objects an earlier build cached.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$TOP}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The test programs share a precompiled header, which ccache caches only with these allowances.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
EXTRA=()
BUILD_TYPE="${CALYXO_BUILD_TYPE:-RelWithDebInfo}"
if [ "$ARCH" = i686 ]; then
  EXTRA+=(-DCALYXO_OBJECTS_ONLY=ON)
  # Nothing of this build runs, so it compiles without optimisation or debug information: the
  # check is that every source compiles, and that takes about a third less time this way.
  BUILD_TYPE="${CALYXO_BUILD_TYPE:-None}"
  # The 32-bit dependencies are only needed for this check build.
  CALYXO_WITH_I686=1 bash "$HERE/setup.sh"
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$TOP" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/toolchain-$TRIPLE.cmake" \
    -DCALYXO_DEPS_PREFIX="$DEPS_CACHE/current-$TRIPLE" "${EXTRA[@]}" >/dev/null
fi
# CALYXO_BUILD_TARGETS (space-separated) builds only those targets instead of everything.
TARGETS=()
for t in ${CALYXO_BUILD_TARGETS:-}; do TARGETS+=(--target "$t"); done
cmake --build "$BUILD_DIR" "${TARGETS[@]}" -- -j"${CALYXO_JOBS:-$(nproc)}"
# Outputs of steps the build no longer has (a library's own precompiled header, 121 MB each,
# once each library had one) stay in an existing build folder until removed here.
ninja -C "$BUILD_DIR" -t cleandead >/dev/null
