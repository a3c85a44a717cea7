#!/usr/bin/env bash
# The exit path under load: plays the whole benchmark RUNS times as scripts/run.sh's driver does
# (scripts/benchmark-drive.sh, at the preset CALYXO_RUN_PRESET, 800 by default), each time leaving
# by the exit question asked over the system menu and answered with keys
# (CALYXO_DRIVE_EXIT_WAY=menu: J, Exit's uncovered strip, J, Escape, Space, Tab, Enter; set it
# empty for the driver's Exit and Yes clicks), with
# SIDE_BY_SIDE runs at once, each in its own Xvfb, Wine prefix and wine server. With
# CALYXO_HEAP_CHECK=1 both heaps check themselves (docs/wine.md, "Heap checks"). Prints one line
# per run (its exit code, score and any line of either heap's checks) and the count of each exit
# code; exits 0 only when every run ended with exit code 0 and no heap line.
# Needs a build with the sample Data folder (scripts/run.sh makes both).
# Usage: exit-stress.sh [RUNS (10)] [SIDE_BY_SIDE (3)]
set -u
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
RUNS="${1:-10}"
SIDE="${2:-3}"
BUILD="${CALYXO_BUILD_DIR:-$TOP/build}"
BIN="$BUILD/bin"
LIMIT="${CALYXO_RUN_SECONDS:-1200}"
PRESET="${CALYXO_RUN_PRESET:-800}"
PROGRAM="${CALYXO_PROGRAM:-Calyxo.bin}"
EXIT_WAY="${CALYXO_DRIVE_EXIT_WAY-menu}"
if [ ! -f "$BIN/$PROGRAM" ] || [ ! -d "$BIN/Data" ]; then
  echo "exit-stress: no $BIN/$PROGRAM with its Data folder: run scripts/run.sh once" >&2
  exit 2
fi
source "$HERE/heap-env.sh"  # the heap lines looked for
OUT_ROOT="$TOP/run-output/exit-stress-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$OUT_ROOT"
echo "exit-stress: $RUNS runs at the $PRESET preset, $SIDE at a time, into $OUT_ROOT"

# One slot: its own display, prefix and server; plays the runs numbered $2, $2 + SIDE, ...
slot() {
  local n="$1" first="$2" run
  (
    export BUILD_DIR="$OUT_ROOT/slot-$n" CALYXO_OWN_DISPLAY=1
    unset DISPLAY
    source "$HERE/wine-env.sh"
    trap calyxo_env_stop EXIT
    calyxo_env_start >/dev/null 2>&1 || { echo "slot $n: the test environment did not start"; exit 1; }
    calyxo_program_env -all,warn+debugstr >/dev/null || exit 1
    for ((run = first; run <= RUNS; run += SIDE)); do
      local dir="$OUT_ROOT/run-$(printf %02d "$run")" pid driver start rc
      mkdir -p "$dir"
      (cd "$BIN" && exec env CALYXO_PRINT_UI_RECTS=1 "${CALYXO_PROGRAM_ENV[@]}" "$WINE64" "$PROGRAM" \
        </dev/null >"$dir/program-output.txt" 2>&1) &
      pid=$!
      CALYXO_DRIVE_EXIT_WAY="$EXIT_WAY" bash "$HERE/benchmark-drive.sh" "$dir/program-output.txt" "$dir" "$PRESET" \
        >"$dir/driver.txt" 2>&1 &
      driver=$!
      start=$SECONDS
      while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt "$LIMIT" ]; do
        sleep 1
      done
      if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wineserver -k >/dev/null 2>&1
        wait "$pid" 2>/dev/null
        rc=124
      else
        wait "$pid"
        rc=$?
      fi
      kill "$driver" 2>/dev/null
      wait "$driver" 2>/dev/null
      local score heap
      score=$(cat "$dir/score.txt" 2>/dev/null || echo "none")
      heap=$(tr -d '\r' <"$dir/program-output.txt" | grep -m1 "$CALYXO_HEAP_LINES")
      echo "$rc" >"$dir/exit-code.txt"
      echo "run $run: exit code $rc, score ${score}, $(grep -c '' "$dir/driver.txt") driver lines${heap:+, heap: $heap}"
      # The driver's last word says how far it got.
      echo "run $run: driver: $(tail -n 1 "$dir/driver.txt")"
      # The next run starts with a fresh wine server.
      wineserver -k >/dev/null 2>&1
      wineserver -w >/dev/null 2>&1
      wineserver -p
      "$WINE64" wineboot </dev/null >/dev/null 2>&1 || true
    done
  )
}

for ((n = 1; n <= SIDE && n <= RUNS; ++n)); do
  slot "$n" "$n" &
done
wait

echo "exit codes:"
cat "$OUT_ROOT"/run-*/exit-code.txt 2>/dev/null | sort | uniq -c | sed 's/^ */  /'
BAD=0
for f in "$OUT_ROOT"/run-*/exit-code.txt; do
  [ "$(cat "$f")" = 0 ] || BAD=1
done
if grep -l "$CALYXO_HEAP_LINES" "$OUT_ROOT"/run-*/program-output.txt >/dev/null 2>&1; then
  echo "heap lines in: $(grep -l "$CALYXO_HEAP_LINES" "$OUT_ROOT"/run-*/program-output.txt | tr '\n' ' ')"
  BAD=1
fi
exit "$BAD"
