#!/usr/bin/env bash
# The run command: installs what is missing, builds, writes the sample Data folder beside the
# programs and starts the benchmark under Wine with a virtual desktop. Without a DISPLAY it
# starts Xvfb and saves a screenshot every few seconds, and one at the end, into a folder whose
# path it prints. It stops the program after CALYXO_RUN_SECONDS (default 900) and exits with the
# program's exit code (saying that the run failed when it is not 0, as after a start-up failure),
# or says that it ended the program at the limit (exit code 124).
# Unless CALYXO_RUN_MANUAL=1, scripts/benchmark-drive.sh plays the user with xdotool: it dismisses
# the start screen's prompt, tours the system menu, clicks the preset CALYXO_RUN_PRESET (1280 by
# default, 1024 or 800), answers the runs' server prompts, lets the four runs play, leaves the
# end question (Escape) open from the fourth run into the finish window and answers No there,
# saves the finish screen, prints the score (also into score.txt), and clicks End, Exit and Yes;
# the program then fades out and ends by itself. With
# CALYXO_RUN_WINDOW_CHURN=1 scripts/window-churn.sh also minimises, restores and resizes the
# window while the four runs play (a screenshot after each restore).
# With CALYXO_HEAP_CHECK=1 both heaps of the benchmark's process check themselves (docs/wine.md,
# "Heap checks"): the C library's allocator of Wine's Unix side (its debug library preloaded,
# MALLOC_CHECK_=3) and Wine's own heaps (warn+heap, err+heap); the messages join the program's
# output.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
BUILD_DIR="${CALYXO_BUILD_DIR:-$TOP/build}"
LIMIT="${CALYXO_RUN_SECONDS:-900}"
SHOT_EVERY="${CALYXO_SHOT_SECONDS:-5}"

bash "$HERE/setup.sh"
source "$HERE/wine-env.sh"
HEADLESS=0
if [ -z "${DISPLAY:-}" ]; then
  HEADLESS=1
fi
trap calyxo_env_stop EXIT
calyxo_env_start
bash "$HERE/build.sh" x86_64 "$BUILD_DIR"

BIN="$BUILD_DIR/bin"
echo "writing sample data into $BIN/Data"
rm -rf "$BIN/Data"
(cd "$BIN" && "$WINE64" CalyxoDataBuilder.exe "$BIN" </dev/null)

PROGRAM="${CALYXO_PROGRAM:-Calyxo.bin}"
DRIVE=1
[ "${CALYXO_RUN_MANUAL:-0}" = 1 ] && DRIVE=0
SHOTS="$TOP/run-output/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$SHOTS"
echo "screenshots and the program's output go to $SHOTS"
echo "starting $PROGRAM (time limit ${LIMIT}s)"
cd "$BIN"
# The windows print the rectangles of their buttons and the score for the driver and the tour.
export CALYXO_PRINT_UI_RECTS=1
# The program's debug output (its system messages and stand-in lines) is Wine's debugstr channel
# on stderr: it joins the program's output.
calyxo_program_env -all,warn+debugstr || exit 1
env "${CALYXO_PROGRAM_ENV[@]}" "$WINE64" "$PROGRAM" </dev/null > >(tee "$SHOTS/program-output.txt") 2>&1 &
PID=$!
DRIVER_PID=""
if [ "$DRIVE" = 1 ]; then
  bash "$HERE/benchmark-drive.sh" "$SHOTS/program-output.txt" "$SHOTS" "${CALYXO_RUN_PRESET:-1280}" &
  DRIVER_PID=$!
fi
START=$(date +%s)
NEXT_SHOT=$((START + SHOT_EVERY))
N=0
ENDED_AT_LIMIT=0
while kill -0 "$PID" 2>/dev/null; do
  NOW=$(date +%s)
  if [ $((NOW - START)) -ge "$LIMIT" ]; then
    ENDED_AT_LIMIT=1
    break
  fi
  if [ "$HEADLESS" = 1 ] && [ "$NOW" -ge "$NEXT_SHOT" ]; then
    N=$((N + 1))
    import -display "$DISPLAY" -window root "$SHOTS/shot-$(printf %03d $N).png" 2>/dev/null || true
    NEXT_SHOT=$((NOW + SHOT_EVERY))
  fi
  sleep 0.5
done
if [ "$HEADLESS" = 1 ] && [ "$ENDED_AT_LIMIT" = 1 ]; then
  import -display "$DISPLAY" -window root "$SHOTS/final.png" 2>/dev/null || true
fi
if [ -n "$DRIVER_PID" ]; then
  kill "$DRIVER_PID" 2>/dev/null || true
  wait "$DRIVER_PID" 2>/dev/null || true
fi
if [ -f "$SHOTS/score.txt" ]; then
  read -r SCORE FRAMES <"$SHOTS/score.txt"
  echo "benchmark score: $SCORE ($FRAMES frames rendered)"
fi
if [ "$ENDED_AT_LIMIT" = 1 ]; then
  echo "the program was still running after ${LIMIT}s: ended it at the limit"
  [ -n "$SHOTS" ] && echo "screenshots: $SHOTS"
  kill "$PID" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  wait "$PID" 2>/dev/null || true
  exit 124
fi
set +e
wait "$PID"
RC=$?
set -e
if [ "$RC" -eq 0 ]; then
  echo "the program ended with exit code 0"
else
  # A start-up failure (its message box was shown) or a crash.
  echo "the run failed: the program ended with exit code $RC"
fi
[ -n "$SHOTS" ] && echo "screenshots: $SHOTS"
exit "$RC"
