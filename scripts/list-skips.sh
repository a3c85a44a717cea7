#!/usr/bin/env bash
# Lists the tests that skipped in the last ctest runs of a build folder (the test command runs
# ctest twice: LastTestSideBySide.log and LastTest.log), each with the reason it gave. Tests skip only for a capability this machine's Direct3D or shell lacks (a shader model,
# a texture format, screen modes); a missing window or device fails instead.
# Usage: list-skips.sh <build-folder>
set -euo pipefail
LOGS=()
for f in "${1:?build folder}"/Testing/Temporary/LastTestSideBySide.log "$1"/Testing/Temporary/LastTest.log; do
  [ ! -f "$f" ] || LOGS+=("$f")
done
[ "${#LOGS[@]}" -gt 0 ] || exit 0
# GoogleTest prints "<file>:<line>: Skipped", the reason on the next line, then
# "[  SKIPPED ] <Suite.Test> (<n> ms)". A test run twice (ctest's repeat) is listed once.
SKIPS="$(awk '
  { sub(/\r$/, "") }
  /: Skipped$/ { getline reason; sub(/\r$/, "", reason); next }
  /^\[  SKIPPED \] [^ ]+ \(/ { print "  " $4 ": " reason; reason = "" }
' "${LOGS[@]}" | sort -u)"
if [ -n "$SKIPS" ]; then
  echo "Skipped for a missing capability ($(printf '%s\n' "$SKIPS" | wc -l)):"
  printf '%s\n' "$SKIPS"
else
  echo "Skipped for a missing capability: none"
fi
