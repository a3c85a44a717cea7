#!/usr/bin/env bash
# Every test program once with both heaps checking themselves (docs/wine.md, "Heap checks"): CTest
# runs each under Wine in one Xvfb display and one wine server, as the test command does but
# without its second try, and scripts/wine-exec.sh fails a program that prints a line of either
# check. Prints one line per test program that failed (its exit code and its first heap line) and
# the count of each outcome; keeps CTest's output (with the whole output of every program that
# failed) in run-output/heap-check-<date-time>/. A program that starts another process can hang
# under the C library's check (docs/wine.md): Wine's forked copy of it waits for ever for that
# check's lock. A program that hit its time limit is excused only when such a copy of it is found
# (below), and is then run once more with Wine's check alone; its line says how it ended then. Any
# other time limit is a failure. Exits 0 only when every program passed without a heap line (under
# Wine's check alone for those excused).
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
# The forked copies the debug allocator's lock holds: a process whose command line names one of
# this build's test programs (as CTest started it, or as Windows path Z:\..., as a program starts
# a copy of itself), whose parent is 1 (the copy is made by a second fork whose parent has gone),
# with one thread (a fork copies only the thread that forked) and waiting in futex (system call
# 202 in /proc/PID/syscall). One line per copy: its id and the program's file name, in lower case.
Z_BUILD_DIR="z:$(printf '%s' "${BUILD_DIR,,}" | tr / '\\')"
stuck_copies() {
  local dir pid argv0 program
  for dir in /proc/[0-9]*; do
    pid="${dir#/proc/}"
    argv0="$(tr '\0' '\n' 2>/dev/null <"$dir/cmdline" | head -n 1)" || continue
    argv0="${argv0#\"}"
    # Windows paths are matched in lower case, as Windows compares them.
    case "$argv0" in
      "$BUILD_DIR"/bin/test_*) program="${argv0#"$BUILD_DIR"/bin/}" ;;
      [Zz]:\\*) argv0="${argv0,,}"
        case "$argv0" in
          "$Z_BUILD_DIR"\\bin\\test_*) program="${argv0#"$Z_BUILD_DIR"\\bin\\}" ;;
          *) continue ;;
        esac ;;
      *) continue ;;
    esac
    grep -qx 'PPid:[[:space:]]*1' "$dir/status" 2>/dev/null || continue
    grep -qx 'Threads:[[:space:]]*1' "$dir/status" 2>/dev/null || continue
    read -r call _ 2>/dev/null <"$dir/syscall" || continue
    [ "$call" = 202 ] || continue
    program="${program%%[\" ]*}"
    echo "$pid ${program,,}"
  done
}
# Ends the copies found, by their ids; nothing else of this build is touched.
end_copies() {
  local pid _
  while read -r pid _; do kill -9 "$pid" 2>/dev/null || true; done <<<"$1"
}

CTEST_STATUS=0
CALYXO_HEAP_CHECK=1 ctest --output-on-failure -j"${CALYXO_TEST_JOBS:-$(nproc)}" "$@" >"$OUT_ROOT/ctest.txt" 2>&1 ||
  CTEST_STATUS=$?
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true
STUCK="$(stuck_copies)"
[ -z "$STUCK" ] || printf '%s\n' "$STUCK" >"$OUT_ROOT/stuck-copies.txt"
end_copies "$STUCK"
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

HUNG=()
while IFS= read -r name; do HUNG+=("$name"); done < <(tr -d '\r' <"$OUT_ROOT/ctest.txt" |
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*Timeout.*/\1/p')
# Every failure other than a time limit stands, and so does a failure of CTest's own.
STATUS=0
if tr -d '\r' <"$OUT_ROOT/ctest.txt" | grep -q '\*\*\*Failed\|\*\*\*Exception\|Not Run'; then
  STATUS=1
elif [ "${#HUNG[@]}" -eq 0 ]; then
  STATUS="$CTEST_STATUS"
fi
if [ "${#HUNG[@]}" -gt 0 ]; then
  echo "hit the time limit under both checks:"
  for name in "${HUNG[@]}"; do
    program="test_$(echo "$name" | tr / _).exe"
    copies="$(awk -v p="${program,,}" '$2 == p { printf " %s", $1 }' <<<"$STUCK")"
    if [ -z "$copies" ]; then
      STATUS=1
      echo "  $name: no forked copy of it was left waiting on a lock: a failure" | tee -a "$OUT_ROOT/summary.txt"
      continue
    fi
    # The hang was the check's: once more with Wine's check alone.
    rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true
    log="$OUT_ROOT/wine-check-$(echo "$name" | tr / _).txt"
    if CALYXO_HEAP_CHECK=wine ctest --output-on-failure -R "^${name}\$" >"$log" 2>&1; then
      echo "  $name: a forked copy waited on a lock (process$copies); with Wine's check alone it passed without a heap line" |
        tee -a "$OUT_ROOT/summary.txt"
    else
      STATUS=1
      said="$(tr -d '\r' <"$log" | grep '^wine-exec: .* ended with status ' | tail -n 1 | sed 's/^wine-exec: [^ ]* //' || true)"
      [ -n "$said" ] || said="$(tr -d '\r' <"$log" | sed -n 's/.*\*\*\*\([A-Za-z]*\).*/\1/p' | head -n 1)"
      echo "  $name: a forked copy waited on a lock (process$copies); with Wine's check alone: ${said:-failed (see $log)}" |
        tee -a "$OUT_ROOT/summary.txt"
    fi
    end_copies "$(stuck_copies)"
  done
  rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/* 2>/dev/null || true
fi
exit "$STATUS"
