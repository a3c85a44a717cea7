#!/usr/bin/env bash
# The restless user of scripts/run.sh (CALYXO_RUN_WINDOW_CHURN=1): while the four runs play, it
# minimises and restores the benchmark's window and resizes it, as a window manager does to the
# Wine desktop window the program runs in: minimising unmaps it, restoring maps it again, and a
# resize sets it to a smaller size and back to the full one. A screenshot follows each restore.
# Inside the desktop nothing else takes the focus, so the program stays the active application
# (in full screen, switching to another program aborts the runs by design).
# It starts with the first run and stops at the finish window's score line, always leaving the
# desktop window mapped at its full size.
# Usage: window-churn.sh <program output file> <screenshot folder> <output line to start after>
set -u
OUT="$1"
SHOTS="$2"
MARK="${3:-0}"
EVERY="${CALYXO_CHURN_SECONDS:-8}"
WAIT_RUNS="${CALYXO_DRIVE_RUN_SECONDS:-900}"
# The driver that started it: when it is gone, so is the run.
DRIVER=$PPID

say() { echo "churn: $*"; }

seen_after() {
  tr -d '\r' <"$OUT" 2>/dev/null | tail -n +"$(($2 + 1))" | grep -q "^$1"
}

shot() {
  import -display "$DISPLAY" -window root "$SHOTS/$1.png" 2>/dev/null || true
  say "screenshot $SHOTS/$1.png"
}

DESK=""
FULL_W=""
FULL_H=""
restore_all() {
  [ -n "$DESK" ] || return 0
  xdotool windowmap --sync "$DESK" 2>/dev/null || true
  [ -n "$FULL_W" ] && xdotool windowsize "$DESK" "$FULL_W" "$FULL_H" 2>/dev/null || true
}
trap restore_all EXIT

# Sleeps up to $1 seconds, returning early (false) once the finish window's score is printed.
rest() {
  local n=0
  while [ $n -lt $(($1 * 2)) ]; do
    seen_after "benchmark-score " "$MARK" && return 1
    kill -0 "$DRIVER" 2>/dev/null || return 1
    sleep 0.5
    n=$((n + 1))
  done
  return 0
}

n=0
while [ $n -lt $((180 * 2)) ] && ! seen_after "benchmark-run 1" "$MARK"; do
  sleep 0.5
  n=$((n + 1))
done
seen_after "benchmark-run 1" "$MARK" || { say "the first run did not start"; exit 1; }
DESK=$(xdotool search --name "Wine desktop" 2>/dev/null | head -1)
[ -n "$DESK" ] || { say "no Wine desktop window"; exit 1; }
read -r FULL_W FULL_H <<<"$(xdotool getwindowgeometry --shell "$DESK" | awk -F= '/^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print w+0, h+0}')"
say "desktop window $DESK at ${FULL_W}x${FULL_H}"

# The sizes a resize tries in turn.
SIZES=("1024 768" "800 600" "1152 864" "640 480")
CYCLE=0
START=$SECONDS
while [ $((SECONDS - START)) -lt "$WAIT_RUNS" ]; do
  rest "$EVERY" || break
  CYCLE=$((CYCLE + 1))
  TAG=$(printf 'churn-%02d' "$CYCLE")
  RUN=$(tr -d '\r' <"$OUT" | tail -n +"$((MARK + 1))" | grep '^benchmark-run ' | tail -1)
  say "cycle $CYCLE (${RUN#benchmark-}): minimise"
  xdotool windowunmap --sync "$DESK"
  sleep 3
  xdotool windowmap --sync "$DESK"
  say "cycle $CYCLE: restored"
  sleep 1.5
  shot "$TAG-restored"
  read -r W H <<<"${SIZES[$(((CYCLE - 1) % ${#SIZES[@]}))]}"
  say "cycle $CYCLE: resize to ${W}x${H}"
  xdotool windowsize --sync "$DESK" "$W" "$H"
  sleep 3
  xdotool windowsize --sync "$DESK" "$FULL_W" "$FULL_H"
  say "cycle $CYCLE: size restored"
  sleep 1.5
  shot "$TAG-resized"
done
say "$CYCLE cycles"
exit 0
