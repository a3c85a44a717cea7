#!/usr/bin/env bash
# Installs everything the build and tests need on a Debian 12 machine (run as root),
# then cross-builds the libraries Debian does not package for mingw into a cache
# outside the checkout, so that a second run (or a fresh clone) takes seconds.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
DEPS_CACHE="${CALYXO_DEPS_CACHE:-/var/cache/calyxo-deps}"

PACKAGES=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  cmake ninja-build ccache googletest libz-mingw-w64-dev
  wine wine64 xvfb xauth xdotool imagemagick fonts-noto-cjk dpkg-dev
  libgl1-mesa-dri libglx-mesa0 libgl1 ca-certificates make perl python3
)

log() { printf '[setup] %s\n' "$*"; }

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
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    APT_UPDATED=1
  fi
}

if [ "${#missing[@]}" -gt 0 ]; then
  log "installing: ${missing[*]}"
  ensure_deb_src
  apt_update
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ---- cross-built dependencies --------------------------------------------------------------
CC_VER="$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null || echo unknown)"

build_one() {  # name triple
  local src="$1" triple="$2"
  local ver; ver="$(apt-cache policy "$src" 2>/dev/null | awk '/Candidate:/{print $2}')"
  if [ -z "$ver" ] || [ "$ver" = "(none)" ]; then
    # the binary package name may differ from the source name
    case "$src" in
      libogg) ver="$(apt-cache showsrc libogg 2>/dev/null | awk '/^Version:/{print $2; exit}')";;
      libvorbis) ver="$(apt-cache showsrc libvorbis 2>/dev/null | awk '/^Version:/{print $2; exit}')";;
      openssl) ver="$(apt-cache showsrc openssl/bookworm 2>/dev/null | awk '/^Version:/{print $2; exit}')";;
    esac
  fi
  echo "$ver"
}

src_version() {
  local name="$1"
  local v
  v="$(apt-cache showsrc "$name" 2>/dev/null | awk '/^Package:/{p=$2} /^Version:/{if(p=="'"$name"'"){print $2}}' | sort -V | head -n1)"
  echo "$v"
}

fetch_source() {  # name version dir -> prints the unpacked source folder
  local name="$1" ver="$2" dir="$3"
  mkdir -p "$dir"
  if ! ls -d "$dir"/"$name"-*/ >/dev/null 2>&1; then
    (cd "$dir" && apt-get source -qq "$name=$ver" >/dev/null 2>&1 || apt-get source -qq "$name/bookworm" >/dev/null)
  fi
  ls -d "$dir"/"$name"-*/ | head -n1
}

build_deps_for() {  # triple
  local triple="$1"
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
  # The tests' HTTPS server links the TLS library of the same build: a cache without it is redone.
  if [ -f "$prefix/.done" ] && [ -f "$prefix/lib/libssl.a" ]; then
    echo "$prefix"; return 0
  fi
  log "building dependencies into $prefix" >&2
  local work="$DEPS_CACHE/src"
  rm -rf "$prefix.tmp"; mkdir -p "$prefix.tmp" "$work"
  local jobs; jobs="$(nproc)"

  local ogg_src; ogg_src="$(fetch_source libogg "$ogg_v" "$work")"
  cmake -S "$ogg_src" -B "$work/build-ogg-$triple" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix.tmp" >/dev/null
  cmake --build "$work/build-ogg-$triple" --target install >/dev/null

  local vorbis_src; vorbis_src="$(fetch_source libvorbis "$vorbis_v" "$work")"
  cmake -S "$vorbis_src" -B "$work/build-vorbis-$triple" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_PREFIX_PATH="$prefix.tmp" \
    -DCMAKE_FIND_ROOT_PATH="$prefix.tmp" -DCMAKE_INSTALL_PREFIX="$prefix.tmp" >/dev/null
  cmake --build "$work/build-vorbis-$triple" --target install >/dev/null

  local ssl_src; ssl_src="$(fetch_source openssl "$ssl_v" "$work")"
  local sslb="$work/build-ssl-$triple"
  rm -rf "$sslb"; cp -a "$ssl_src" "$sslb"
  local target=mingw64; [ "$triple" = i686-w64-mingw32 ] && target=mingw
  (cd "$sslb" && ./Configure "$target" no-shared no-asm no-tests no-legacy no-engine no-module \
      --cross-compile-prefix="$triple-" --prefix="$prefix.tmp" --libdir=lib >/dev/null \
    && make -s -j"$jobs" build_libs >/dev/null 2>&1 && make -s install_dev >/dev/null 2>&1)
  rm -rf "$sslb"

  touch "$prefix.tmp/.done"
  rm -rf "$prefix"; mv "$prefix.tmp" "$prefix"
  echo "$prefix"
}

TRIPLES=(x86_64-w64-mingw32)
[ "${CALYXO_WITH_I686:-0}" = 1 ] && TRIPLES+=(i686-w64-mingw32)
for t in "${TRIPLES[@]}"; do
  p="$(build_deps_for "$t")"
  mkdir -p "$DEPS_CACHE"
  ln -sfn "$p" "$DEPS_CACHE/current-$t"
done
log "dependencies ready in $DEPS_CACHE"
