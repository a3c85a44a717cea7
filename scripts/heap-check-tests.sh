#!/usr/bin/env bash
# Every test program once with both heaps checking themselves (docs/wine.md, "Heap checks"): CTest
# runs each under Wine in one Xvfb display and one wine server, as the test command does but
# without its second try, and scripts/wine-exec.sh fails a program that prints a line of either
# check. Prints one line per test program that failed (its exit code and its first heap line) and
# the count of each outcome; keeps CTest's output (with the whole output of every program that
# failed) in run-output/heap-check-<date-time>/. A program that hit its time limit is run once more
# with Wine's check alone: a program that starts another process can hang under the C library's
# check (docs/wine.md), and its line says how it ended then. Exits 0 only when every program
# passed without a heap line (under Wine's check alone for those that hung).
# Needs a build of the test programs (scripts/test.sh makes one). Extra arguments go to ctest
# (e.g. -R Client/Actor).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
BUILD_DIR="${CALYXO_BUILD_DIR:-$TOP/build}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$PWD/$BUILD_DIR" ;; esac
if [ ! -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
  echo "heap-check-tests: no test build in $BUILD_DIR: run scripts/test.sh once" >&2
  exit 2
fi
source "$HERE/wine-env.sh"
calyxo_heap_env -all >/dev/null
OUT_ROOT="$TOP/run-output/heap-check-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$OUT_ROOT"
echo "heap-check-tests: every test program once under both heap checks; logs in $OUT_ROOT"
CALYXO_OWN_DISPLAY=1
trap calyxo_env_stop EXIT
calyxo_env_start
cd "$BUILD_DIR"
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true
STATUS=0
CALYXO_HEAP_CHECK=1 ctest --output-on-failure -j"${CALYXO_TEST_JOBS:-$(nproc)}" "$@" >"$OUT_ROOT/ctest.txt" 2>&1 ||
  STATUS=$?
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true
# The forked copies that hung (below) outlive the program CTest ended, waiting for ever; nothing of
# this build's test programs runs legitimately once CTest is done.
pkill -9 -f "^$BUILD_DIR/bin/test_" 2>/dev/null || true
# One line per program that failed: wine-exec's last word on it (its exit code and first heap
# line), or CTest's verdict (a time limit); read from CTest's own output, which holds the output of
# every program that failed.
awk '
  function report() {
    if (failed) print "  " name ": " (said != "" ? said : verdict)
    name = ""
  }
  { sub(/\r$/, "") }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    report()
    name = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
    sub(/ .*/, "", name)
    failed = $0 ~ /\*\*\*/
    verdict = $0
    sub(/.*\*\*\*/, "", verdict)
    said = ""
    if (failed) ++nfailed; else ++npassed
    next
  }
  /^wine-exec: .* ended with status / { said = $0; sub(/^wine-exec: [^ ]* /, "", said) }
  END { report(); printf "passed: %d, failed: %d\n", npassed, nfailed }
' "$OUT_ROOT/ctest.txt" | tee "$OUT_ROOT/summary.txt"

# The programs that hit their time limit, once more with Wine's heap check alone.
HUNG=()
while IFS= read -r name; do HUNG+=("$name"); done < <(tr -d '\r' <"$OUT_ROOT/ctest.txt" |
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*Timeout.*/\1/p')
if [ "${#HUNG[@]}" -gt 0 ]; then
  echo "hit the time limit under both checks, run again with Wine's check alone:"
  STATUS=0
  for name in "${HUNG[@]}"; do
    rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true
    log="$OUT_ROOT/wine-check-$(echo "$name" | tr / _).txt"
    if CALYXO_HEAP_CHECK=wine ctest --output-on-failure -R "^${name}\$" >"$log" 2>&1; then
      echo "  $name: passed without a heap line" | tee -a "$OUT_ROOT/summary.txt"
    else
      STATUS=1
      said="$(tr -d '\r' <"$log" | grep -m1 '^wine-exec: .* ended with status ' | sed 's/^wine-exec: [^ ]* //')"
      echo "  $name: ${said:-failed (see $log)}" | tee -a "$OUT_ROOT/summary.txt"
    fi
  done
  rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true
  pkill -9 -f "^$BUILD_DIR/bin/test_" 2>/dev/null || true
  # The first pass's status stands for every program that did not hang.
  grep -q '\*\*\*Failed\|\*\*\*Exception\|Not Run' "$OUT_ROOT/ctest.txt" && STATUS=1
fi
exit "$STATUS"
