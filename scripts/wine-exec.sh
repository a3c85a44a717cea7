#!/usr/bin/env bash
# Runs one Windows program under Wine for the build (shader assembly) and for CTest, and passes
# its exit code on. The program's output goes to a file that is printed once the program has
# ended: a Wine helper process that the program happens to start (the virtual desktop's
# explorer, when no other program holds the desktop) inherits the program's standard handles
# and outlives it, and a caller reading a pipe would wait for that process instead of the program.
set -u
WINE64="${CALYXO_WINE64:-/usr/lib/wine/wine64}"
OUT="$(mktemp "${TMPDIR:-/tmp}/calyxo-wine-exec.XXXXXX")" || exit 125
"$WINE64" "$@" >"$OUT" 2>&1 &
PROGRAM_PID=$!
# A caller that gives up (CTest's time limit) ends the program too.
trap 'kill -TERM "$PROGRAM_PID" 2>/dev/null' TERM INT HUP
STATUS=0
wait "$PROGRAM_PID" || STATUS=$?
# A signal ends the first wait early; the second collects the program's own status.
if kill -0 "$PROGRAM_PID" 2>/dev/null; then
  wait "$PROGRAM_PID" || STATUS=$?
fi
cat "$OUT"
rm -f "$OUT"
exit "$STATUS"
