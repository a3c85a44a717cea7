#!/usr/bin/env bash
# Installs everything the build and tests need on a Debian 12 machine (run as root),
# then cross-builds the libraries Debian does not package for mingw into a cache
# outside the checkout, so that a second run (or a fresh clone) takes seconds.
# Each step that has work to do says so as it starts and how long it took; the output of the
# tools it runs goes into a log file whose path it prints, and whose last lines it prints when a
# step fails.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
DEPS_CACHE="${CALYXO_DEPS_CACHE:-/var/cache/calyxo-deps}"
JOBS="${CALYXO_JOBS:-$(nproc)}"

PACKAGES=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  cmake ninja-build ccache googletest libz-mingw-w64-dev
  wine wine64 xvfb xauth xdotool imagemagick fonts-noto-cjk dpkg-dev
  libgl1-mesa-dri libglx-mesa0 libgl1 ca-certificates make perl python3
)

log() { printf '[setup] %s\n' "$*"; }

# The log is made when the first step starts, so that a run with nothing to do leaves none.
LOG=""
open_log() {
  if [ -z "$LOG" ]; then
    LOG="$(mktemp --suffix=.log "${TMPDIR:-/tmp}/calyxo-setup.XXXXXX")"
    log "the tools' output goes to $LOG"
  fi
}

elapsed() {  # seconds -> "42s" or "3m 05s"
  local s="$1"
  if [ "$s" -ge 60 ]; then printf '%dm %02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

# step "what" command...: runs the command with its output in the log, says how long it took,
# and on failure prints the log's tail and ends the set-up.
step() {
  local what="$1"; shift
  open_log
  log "$what ..."
  printf '\n==== %s\n' "$what" >>"$LOG"
  local start=$SECONDS status=0
  # In a subshell, so that a step's change of folder stays its own.
  ("$@") >>"$LOG" 2>&1 </dev/null || status=$?
  local took; took="$(elapsed $((SECONDS - start)))"
  if [ "$status" != 0 ]; then
    log "$what failed after $took (exit code $status); the last lines of $LOG:" >&2
    tail -n 40 "$LOG" >&2
    exit 1
  fi
  log "$what: done in $took"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    return 0
  fi
  log "adding a deb-src entry for bookworm"
  cat > /etc/apt/sources.list.d/calyxo-deb-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  APT_UPDATED=0
}

APT_UPDATED=0
apt_update() {
  if [ "$APT_UPDATED" = 0 ]; then
    step "updating the package lists" env DEBIAN_FRONTEND=noninteractive apt-get update
    APT_UPDATED=1
  fi
}

if [ "${#missing[@]}" -gt 0 ]; then
  open_log
  log "missing packages: ${missing[*]}"
  ensure_deb_src
  apt_update
  step "installing the missing packages (${#missing[@]})" \
    env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# ---- cross-built dependencies --------------------------------------------------------------
CC_VER="$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo unknown)"

src_version() {
  local name="$1"
  local v
  v="$(apt-cache showsrc "$name" 2>/dev/null | awk '/^Package:/{p=$2} /^Version:/{if(p=="'"$name"'"){print $2}}' | sort -V | head -n1)"
  echo "$v"
}

# Unpacks Debian's source of `name` at `version` into `dir`; the bookworm source when that exact
# version is gone.
download_source() {  # name version dir
  cd "$3" && { apt-get source "$1=$2" || apt-get source "$1/bookworm"; }
}

# Sets SRC_DIR to the unpacked source folder of `name` in `dir`, fetching it first when needed.
fetch_source() {  # name version dir
  local name="$1" ver="$2" dir="$3"
  mkdir -p "$dir"
  if ! ls -d "$dir"/"$name"-*/ >/dev/null 2>&1; then
    step "fetching the source of $name $ver" download_source "$name" "$ver" "$dir"
  fi
  SRC_DIR="$(ls -d "$dir"/"$name"-*/ | head -n1)"
}

openssl_configure() {  # source build-folder target triple prefix
  rm -rf "$2" && cp -a "$1" "$2" && cd "$2" &&
    ./Configure "$3" no-shared no-asm no-tests no-legacy no-engine no-module \
      --cross-compile-prefix="$4-" --prefix="$5" --libdir=lib
}

openssl_build() {  # build-folder
  make -C "$1" -j"$JOBS" build_libs && make -C "$1" install_dev && rm -rf "$1"
}

# Sets DEPS_PREFIX to the cache folder holding the dependencies built for `triple`, building
# them first when that folder is not complete.
build_deps_for() {  # triple
  local triple="$1"
  local arch="${triple%%-*}"
  local toolchain="$TOP/cmake/toolchain-$triple.cmake"
  ensure_deb_src
  if ! apt-cache showsrc libogg >/dev/null 2>&1 || [ -z "$(apt-cache showsrc libogg 2>/dev/null)" ]; then
    apt_update
  fi
  local ogg_v vorbis_v ssl_v
  ogg_v="$(src_version libogg)"; vorbis_v="$(src_version libvorbis)"; ssl_v="$(src_version openssl)"
  if [ -z "$ogg_v" ] || [ -z "$vorbis_v" ] || [ -z "$ssl_v" ]; then
    apt_update
    ogg_v="$(src_version libogg)"; vorbis_v="$(src_version libvorbis)"; ssl_v="$(src_version openssl)"
  fi
  local key="$triple-gcc$CC_VER-ogg$ogg_v-vorbis$vorbis_v-ssl$ssl_v"
  local prefix="$DEPS_CACHE/$key"
  DEPS_PREFIX="$prefix"
  # The tests' HTTPS server links the TLS library of the same build: a cache without it is redone.
  if [ -f "$prefix/.done" ] && [ -f "$prefix/lib/libssl.a" ]; then
    return 0
  fi
  open_log
  log "building the $arch libraries into $prefix"
  local work="$DEPS_CACHE/src"
  rm -rf "$prefix.tmp"; mkdir -p "$prefix.tmp" "$work"

  fetch_source libogg "$ogg_v" "$work"
  step "configuring libogg ($arch)" \
    cmake -S "$SRC_DIR" -B "$work/build-ogg-$triple" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix.tmp"
  step "building libogg ($arch)" cmake --build "$work/build-ogg-$triple" --target install -- -j"$JOBS"

  fetch_source libvorbis "$vorbis_v" "$work"
  step "configuring libvorbis ($arch)" \
    cmake -S "$SRC_DIR" -B "$work/build-vorbis-$triple" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_PREFIX_PATH="$prefix.tmp" \
    -DCMAKE_FIND_ROOT_PATH="$prefix.tmp" -DCMAKE_INSTALL_PREFIX="$prefix.tmp"
  step "building libvorbis ($arch)" cmake --build "$work/build-vorbis-$triple" --target install -- -j"$JOBS"

  fetch_source openssl "$ssl_v" "$work"
  local sslb="$work/build-ssl-$triple"
  local target=mingw64; [ "$triple" = i686-w64-mingw32 ] && target=mingw
  step "configuring openssl ($arch)" openssl_configure "$SRC_DIR" "$sslb" "$target" "$triple" "$prefix.tmp"
  step "building openssl ($arch)" openssl_build "$sslb"

  touch "$prefix.tmp/.done"
  rm -rf "$prefix"; mv "$prefix.tmp" "$prefix"
}

TRIPLES=(x86_64-w64-mingw32)
[ "${CALYXO_WITH_I686:-0}" = 1 ] && TRIPLES+=(i686-w64-mingw32)
for t in "${TRIPLES[@]}"; do
  build_deps_for "$t"
  mkdir -p "$DEPS_CACHE"
  ln -sfn "$DEPS_PREFIX" "$DEPS_CACHE/current-$t"
done
log "dependencies ready in $DEPS_CACHE"
