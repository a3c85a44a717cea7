#!/usr/bin/env bash
# Lists the tests that skipped in the last ctest run of a build folder, each with the reason it
# gave. Tests skip only for a capability this machine's Direct3D or shell lacks (a shader model,
# a texture format, screen modes); a missing window or device fails instead.
# Usage: list-skips.sh <build-folder>
set -euo pipefail
LOG="${1:?build folder}/Testing/Temporary/LastTest.log"
[ -f "$LOG" ] || exit 0
# GoogleTest prints "<file>:<line>: Skipped", the reason on the next line, then
# "[  SKIPPED ] <Suite.Test> (<n> ms)". A test run twice (ctest's repeat) is listed once.
SKIPS="$(awk '
  { sub(/\r$/, "") }
  /: Skipped$/ { getline reason; sub(/\r$/, "", reason); next }
  /^\[  SKIPPED \] [^ ]+ \(/ { print "  " $4 ": " reason; reason = "" }
' "$LOG" | sort -u)"
if [ -n "$SKIPS" ]; then
  echo "Skipped for a missing capability ($(printf '%s\n' "$SKIPS" | wc -l)):"
  printf '%s\n' "$SKIPS"
else
  echo "Skipped for a missing capability: none"
fi
