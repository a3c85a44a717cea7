#!/usr/bin/env bash
# Runs one Windows program under Wine for the build (shader assembly) and for CTest, and passes
# its exit code on. The program writes to a file that is followed onto this script's output
# until the program ends: a Wine helper process that the program happens to start (the virtual
# desktop's explorer, when no other program holds the desktop) inherits the program's standard
# handles and outlives it, and a caller reading a pipe the program held would wait for that
# process instead of the program.
# With CALYXO_HEAP_CHECK=1 both heaps of the program's process check themselves (heap-env.sh),
# with CALYXO_HEAP_CHECK=wine only Wine's: a run that prints a line of either check fails, with
# the exit code it ended with, or 1.
set -u
WINE64="${CALYXO_WINE64:-/usr/lib/wine/wine64}"
RUN_ENV=()
HEAP_CHECK="${CALYXO_HEAP_CHECK:-0}"
case "$HEAP_CHECK" in
  1 | wine)
    source "$(dirname "${BASH_SOURCE[0]}")/heap-env.sh"
    calyxo_heap_env "${WINEDEBUG:--all}" "$HEAP_CHECK" || exit 125
    RUN_ENV=("${CALYXO_HEAP_ENV[@]}")
    ;;
  *) HEAP_CHECK=0 ;;
esac
OUT="$(mktemp "${TMPDIR:-/tmp}/calyxo-wine-exec.XXXXXX")" || exit 125
PROGRAM_PID=""
GAVE_UP=0
# A caller that gives up (CTest's time limit, an interrupted build) ends the program too, and
# the program is not run again.
trap 'GAVE_UP=1; [ -n "$PROGRAM_PID" ] && kill -TERM "$PROGRAM_PID" 2>/dev/null' TERM INT HUP

run_once() {
  : >"$OUT"
  env "${RUN_ENV[@]}" "$WINE64" "$@" >"$OUT" 2>&1 &
  PROGRAM_PID=$!
  # Followed as it grows, so that a caller that gives up still has what was printed so far.
  tail -n +1 -s 0.2 -f --pid="$PROGRAM_PID" "$OUT" &
  local follow_pid=$!
  STATUS=0
  wait "$PROGRAM_PID" || STATUS=$?
  # A signal ends the first wait early; the second collects the program's own status.
  if kill -0 "$PROGRAM_PID" 2>/dev/null; then
    wait "$PROGRAM_PID" || STATUS=$?
  fi
  wait "$follow_pid" 2>/dev/null
}

run_once "$@"
# Every program run here reports its own failures in words. A failure with nothing printed is
# Wine's (whose own messages are off), or a crash at the start, or a kill at the exit: it is
# named with its status. A build step once ended that way on a loaded machine and passed when run
# again, so a build step is made once more. A test (CTest sets CALYXO_EXEC_ONCE=1 for every test)
# is not: its failure stays a failed try of its own, which the test command's second try runs
# again and lists, rather than a pass that hides it.
if [ "$STATUS" -ne 0 ] && [ ! -s "$OUT" ] && [ "$GAVE_UP" = 0 ]; then
  if [ "${CALYXO_EXEC_ONCE:-0}" = 1 ]; then
    echo "wine-exec: $1 ended with status $STATUS and printed nothing" >&2
  else
    echo "wine-exec: $1 ended with status $STATUS and printed nothing; running it once more" >&2
    run_once "$@"
    [ "$STATUS" -ne 0 ] && echo "wine-exec: $1 ended with status $STATUS again" >&2
  fi
fi
if [ "$HEAP_CHECK" != 0 ]; then
  HEAP_LINE="$(tr -d '\r' <"$OUT" | grep -m1 "$CALYXO_HEAP_LINES")"
  if [ -n "$HEAP_LINE" ]; then
    echo "wine-exec: $1 ended with status $STATUS and printed a heap line: $HEAP_LINE" >&2
    [ "$STATUS" -ne 0 ] || STATUS=1
  elif [ "$STATUS" -ne 0 ]; then
    echo "wine-exec: $1 ended with status $STATUS" >&2
  fi
fi
rm -f "$OUT"
exit "$STATUS"
