#!/usr/bin/env bash
# Runs one Windows program under Wine for the build (shader assembly) and for CTest, and passes
# its exit code on. The program writes to a file that is followed onto this script's output
# until the program ends: a Wine helper process that the program happens to start (the virtual
# desktop's explorer, when no other program holds the desktop) inherits the program's standard
# handles and outlives it, and a caller reading a pipe the program held would wait for that
# process instead of the program.
set -u
WINE64="${CALYXO_WINE64:-/usr/lib/wine/wine64}"
OUT="$(mktemp "${TMPDIR:-/tmp}/calyxo-wine-exec.XXXXXX")" || exit 125
"$WINE64" "$@" >"$OUT" 2>&1 &
PROGRAM_PID=$!
# Followed as it grows, so that a caller that gives up still has what was printed so far.
tail -n +1 -s 0.2 -f --pid="$PROGRAM_PID" "$OUT" &
FOLLOW_PID=$!
# A caller that gives up (CTest's time limit) ends the program too.
trap 'kill -TERM "$PROGRAM_PID" 2>/dev/null' TERM INT HUP
STATUS=0
wait "$PROGRAM_PID" || STATUS=$?
# A signal ends the first wait early; the second collects the program's own status.
if kill -0 "$PROGRAM_PID" 2>/dev/null; then
  wait "$PROGRAM_PID" || STATUS=$?
fi
wait "$FOLLOW_PID" 2>/dev/null
rm -f "$OUT"
exit "$STATUS"
