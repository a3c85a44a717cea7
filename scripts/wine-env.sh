# Sourced by the test and run scripts: one Xvfb display (unless a display is given), a Wine
# prefix inside the build folder set up for a virtual desktop, the wine server kept alive for
# the whole run, and an ALSA null output so DirectSound has a device. Call calyxo_env_stop at exit.
# Needs BUILD_DIR.

WINE64=/usr/lib/wine/wine64
# Wine names files in the character set of the Unix locale: under the POSIX locale (no LANG, as
# in minimal containers, chroots and `env -i`) it cannot create a file or folder whose name is not
# ASCII. C.UTF-8 is built into the C library, so every machine has it.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  export LC_ALL=C.UTF-8
fi
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export ALSA_CONFIG_PATH="$BUILD_DIR/alsa-null.conf"
CALYXO_XVFB_PID=""
CALYXO_DESKTOP_SIZE="${CALYXO_DESKTOP_SIZE:-1280x1024}"

calyxo_env_start() {
  mkdir -p "$BUILD_DIR"
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' > "$ALSA_CONFIG_PATH"

  if [ -z "${DISPLAY:-}" ] || [ "${CALYXO_OWN_DISPLAY:-0}" = 1 ]; then
    local fifo="$BUILD_DIR/.xvfb-display"
    rm -f "$fifo"
    Xvfb -displayfd 3 -screen 0 "${CALYXO_DESKTOP_SIZE}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    CALYXO_XVFB_PID=$!
    local n=0
    while [ ! -s "$fifo" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    if [ ! -s "$fifo" ]; then
      echo "Xvfb did not start" >&2
      return 1
    fi
    export DISPLAY=":$(head -n1 "$fifo")"
  fi

  if [ ! -f "$WINEPREFIX/.calyxo-ready" ]; then
    rm -rf "$WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1 || true
    "$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$CALYXO_DESKTOP_SIZE" /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.calyxo-ready"
  fi
  wineserver -p
  # The first program of a wine server session starts Wine's own service processes, which
  # inherit that program's standard handles and outlive it. Start them here, detached from any
  # pipe, or a build tool reading a later program's output would wait for ever.
  "$WINE64" wineboot </dev/null >/dev/null 2>&1 || true
  # A crashing program must end with its backtrace on stderr, not wait at Wine's crash dialog.
  "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 || true
}

source "$(dirname "${BASH_SOURCE[0]}")/heap-env.sh"

# Sets CALYXO_PROGRAM_ENV, the environment (for env) a benchmark program starts with: WINEDEBUG
# set to $1 and, with CALYXO_HEAP_CHECK=1, both heaps checking themselves (heap-env.sh). False,
# with a message, when the checks cannot be turned on.
calyxo_program_env() {
  CALYXO_PROGRAM_ENV=("WINEDEBUG=$1")
  [ "${CALYXO_HEAP_CHECK:-0}" = 1 ] || return 0
  calyxo_heap_env "$1" || return 1
  CALYXO_PROGRAM_ENV=("${CALYXO_HEAP_ENV[@]}")
  echo "heap checks on: libc_malloc_debug.so.0 with MALLOC_CHECK_=3, and warn+heap,err+heap"
}

calyxo_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "$CALYXO_XVFB_PID" ]; then
    kill "$CALYXO_XVFB_PID" >/dev/null 2>&1 || true
    wait "$CALYXO_XVFB_PID" 2>/dev/null || true
  fi
}
