#!/usr/bin/env bash
# The robustness runner with its display taken away, as before Xvfb is up: the device formats
# cannot set themselves up. The run must name every format it skipped and exit non-zero; a
# format named with --skip is skipped as asked and leaves the exit code at 0.
#   NoDisplayCheck.sh <wine-exec.sh> <bench_RobustnessBench.exe>
set -u
EXEC="$1"
RUNNER="$2"

run() {
  local out
  out="$(mktemp "${TMPDIR:-/tmp}/calyxo-nodisplay.XXXXXX")" || exit 1
  # The caller's longer runs (CALYXO_ROBUST_ARGS) are not this check's.
  env -u DISPLAY -u CALYXO_ROBUST_ARGS "$EXEC" "$RUNNER" "$@" >"$out" 2>&1
  CODE=$?
  OUTPUT="$(tr -d '\r' <"$out")"
  rm -f "$out"
}
fail() {
  echo "$OUTPUT"
  echo "no-display check: $1"
  exit 1
}

run --seeds-only
SKIPPED="$(echo "$OUTPUT" | sed -n 's/^\(.*\): skipped, .*/\1/p')"
NAMED="$(echo "$OUTPUT" | sed -n 's/^FAIL skipped without --skip: //p')"
[ "$CODE" -ne 0 ] || fail "the run skipped formats and exited with 0"
echo "$SKIPPED" | grep -qx texturedev || fail "the device texture format was not skipped"
[ -n "$NAMED" ] || fail "no line names the formats skipped without being asked"
while IFS= read -r name; do
  case ", $NAMED, " in
    *", $name, "*) ;;
    *) fail "the skipped format $name is not named on the failure line" ;;
  esac
done <<<"$SKIPPED"
echo "without a display: exit code $CODE, skipped $NAMED"

run --seeds-only --format texturedev --skip texturedev
[ "$CODE" -eq 0 ] || fail "a format skipped as asked gave exit code $CODE"
echo "$OUTPUT" | grep -qx 'texturedev: skipped, as asked' || fail "the skip asked for is not named"
echo "with --skip texturedev: exit code 0"
