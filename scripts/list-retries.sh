#!/usr/bin/env bash
# Lists the test programs of the last ctest run of a build folder that passed only on their
# second try (the test command runs a failed program once more), each with the last lines of the
# try that failed, so that a fault that comes and goes is seen rather than hidden by the retry.
# Usage: list-retries.sh <build-folder> [LINES (20)]
set -euo pipefail
LOG="${1:?build folder}/Testing/Temporary/LastTest.log"
LINES="${2:-20}"
[ -f "$LOG" ] || exit 0
# The log holds one entry per try, in the order the tries ended: "N/M Testing: NAME", the
# output between "Output:" and "<end of output>", then "Test Passed." or another verdict.
RETRIED="$(awk -v keep="$LINES" '
  { sub(/\r$/, "") }
  /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); next }
  /^Output:$/ { getline; inside = 1; n = 0; next }
  inside && /^<end of output>$/ { inside = 0; next }
  inside { tail[n % keep] = $0; ++n; next }
  /^Test (Passed|Failed|Not Run)/ {
    if (name in failed && $0 == "Test Passed.")
      print "  " name " passed only on its second try; the last lines of its failed try:\n" failed[name]
    else if ($0 != "Test Passed." && !(name in failed)) {
      text = ""
      for (i = n > keep ? n - keep : 0; i < n; ++i)
        text = text (text == "" ? "" : "\n") "    | " tail[i % keep]
      failed[name] = text
    }
    name = ""
  }
' "$LOG")"
if [ -n "$RETRIED" ]; then
  echo "Passed only on the second try ($(printf '%s\n' "$RETRIED" | grep -c 'passed only on its second try')):"
  printf '%s\n' "$RETRIED"
else
  echo "Passed only on the second try: none"
fi
