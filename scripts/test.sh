#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test program under Wine
# inside one Xvfb display with one wine server, after compiling every source for 32-bit Windows
# as a layout check (CALYXO_SKIP_I686=1 skips that). Extra arguments go to ctest (e.g. -R Data).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
BUILD_DIR="${CALYXO_BUILD_DIR:-$TOP/build}"
# Wine needs an absolute prefix path, so a build folder given relative to here is made absolute.
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$PWD/$BUILD_DIR" ;; esac
# The set-up comes first: on a fresh machine it installs everything the rest uses, python3 too.
bash "$HERE/setup.sh"
python3 "$HERE/check-layers.py" "$TOP"  # fails before the build on an include that crosses the layers
python3 "$HERE/check-addresses.py" "$TOP"  # and on a task address or event key written as numbers
python3 "$HERE/check-members.py" "$TOP"  # and on a member named against the house convention
python3 "$HERE/check-seams.py" "$TOP"  # and on a seam's default answer kept without a listed reason

source "$HERE/wine-env.sh"
CALYXO_OWN_DISPLAY=1
trap calyxo_env_stop EXIT
calyxo_env_start

# Shader assembly runs under Wine during the build, so the environment comes first.
bash "$HERE/build.sh" x86_64 "$BUILD_DIR"

# The 32-bit check build: every source compiles for i686 Windows too, so that file and
# protocol layouts stay 32-bit clean (objects only; nothing links or runs).
if [ "${CALYXO_SKIP_I686:-0}" != 1 ]; then
  I686_LOG="$BUILD_DIR/i686-build.log"
  if ! CALYXO_BUILD_TARGETS= bash "$HERE/build.sh" i686 "${CALYXO_I686_BUILD_DIR:-$TOP/build-i686}" >"$I686_LOG" 2>&1; then
    tail -n 60 "$I686_LOG"
    echo "32-bit check build failed (full log: $I686_LOG)" >&2
    exit 1
  fi
  echo "32-bit check build: all sources compile for i686"
fi

bash "$HERE/list-stand-ins.sh"
# The robustness slice's time limit: short for the fixed slice, a day for a longer run asked
# through CALYXO_ROBUST_ARGS. The build folder is configured again only when the limit changes.
ROBUST_TIMEOUT=1200
[ -n "${CALYXO_ROBUST_ARGS:-}" ] && ROBUST_TIMEOUT=86400
if ! grep -q "^CALYXO_ROBUST_TIMEOUT:STRING=$ROBUST_TIMEOUT\$" "$BUILD_DIR/CMakeCache.txt"; then
  cmake -DCALYXO_ROBUST_TIMEOUT="$ROBUST_TIMEOUT" "$BUILD_DIR" >/dev/null
fi
cd "$BUILD_DIR"
# A test program that fails is run once more: Wine under a shared virtual desktop has shown a
# rare crash inside a window test that did not come back on a second run. Every program that
# passed only on that second try is listed at the end with the last lines of its failed try.
# The tests write their fixtures (sample Data folders, copied programs) into the Wine prefix's
# temporary folder; what a run leaves there (about 150 MB) goes before and after it.
calyxo_clear_temp() { rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true; }
calyxo_clear_temp
STATUS=0
ctest --output-on-failure --repeat until-pass:2 -j"${CALYXO_TEST_JOBS:-$(nproc)}" "$@" || STATUS=$?
calyxo_clear_temp
# The capability skips of the run, with their reasons, after ctest's own summary.
bash "$HERE/list-skips.sh" "$BUILD_DIR"
bash "$HERE/list-retries.sh" "$BUILD_DIR"
exit "$STATUS"
