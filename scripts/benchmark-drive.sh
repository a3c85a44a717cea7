#!/usr/bin/env bash
# The unattended user of scripts/run.sh: waits for the start screen, dismisses its prompt with a
# key, tours the system menu (scripts/menu-tour.sh), shows a preset's summary, clicks the preset,
# answers the first run's two server prompts and the other runs' six prompt windows (a screenshot
# of each), lets the four runs play, opens the end question with Escape in the fourth run and
# leaves it open, saves the finish screen with the question over it, answers No there, saves the
# finish screen and prints the score, then clicks End, Exit and Yes and lets the exit screen fade. It never
# guesses a position: it clicks the rectangles the program prints ("ui-rect NAME X Y W H") and
# reads the score it prints ("benchmark-score SCORE FRAMES").
# Usage: benchmark-drive.sh <program output file> <screenshot folder> <preset: 1024, 1280 or 800>
# Returns 0 when every step was seen, 1 when one was not (the program is left to the caller).
set -u
OUT="$1"
SHOTS="$2"
PRESET="${3:-1280}"
WAIT_START="${CALYXO_DRIVE_START_SECONDS:-120}"
WAIT_RUNS="${CALYXO_DRIVE_RUN_SECONDS:-900}"

say() { echo "run: $*"; }

lines() { tr -d '\r' <"$OUT" 2>/dev/null | wc -l; }

# The newest line of the output after line $2 that starts with $1, or nothing.
newest_after() {
  tr -d '\r' <"$OUT" 2>/dev/null | tail -n +"$(($2 + 1))" | grep "^$1" | tail -1
}

# Waits up to $3 seconds for a line starting with $1 after line $2; prints it.
wait_for() {
  local pattern="$1" after="$2" limit="$3" line n=0
  while [ $n -lt $((limit * 2)) ]; do
    line=$(newest_after "$pattern" "$after")
    if [ -n "$line" ]; then
      echo "$line"
      return 0
    fi
    sleep 0.5
    n=$((n + 1))
  done
  return 1
}

# The origin of the Wine desktop window on the X screen (program coordinates are relative to it).
desktop_origin() {
  local id
  id=$(xdotool search --name "Wine desktop" 2>/dev/null | head -1)
  if [ -z "$id" ]; then
    echo "0 0"
    return
  fi
  xdotool getwindowgeometry --shell "$id" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x+0, y+0}'
}

shot() {
  import -display "$DISPLAY" -window root "$SHOTS/$1.png" 2>/dev/null || true
  say "screenshot $SHOTS/$1.png"
}

# Moves to the centre of a printed rectangle (a "ui-rect" line) and clicks unless $2 is "hover".
# With $2 "answer" the click is left out (false) when the finish window has reported its score
# by the time the pointer is there.
point_at() {
  local x y w h ox oy
  read -r _ _ x y w h <<<"$1"
  read -r ox oy <<<"$(desktop_origin)"
  xdotool mousemove $((ox + x + w / 2)) $((oy + y + h / 2))
  sleep 0.3
  [ "${2:-}" = hover ] && return 0
  if [ "${2:-}" = answer ] && [ -n "$(newest_after "benchmark-score " "$PRESET_MARK")" ]; then
    say "a late answer left unclicked: the finish window is up"
    return 1
  fi
  xdotool click 1
}

# Waits for the rectangle $1 printed after line $2 and clicks it.
click_rect() {
  local line
  line=$(wait_for "ui-rect $1 " "$2" "${3:-30}") || { say "no rectangle for $1"; return 1; }
  point_at "$line"
}

# The start screen: its prompt, then the chooser.
start_screen() {
  local mark="$1" line
  line=$(wait_for "ui-rect start-screen " "$mark" "$WAIT_START") || { say "the start screen did not open"; return 1; }
  sleep 2
  shot "$2-prompt"
  local before
  before=$(lines)
  xdotool key space
  if ! wait_for "ui-rect start-preset-$PRESET " "$before" 10 >/dev/null; then
    # The key goes to the focused window: give the program's desktop the focus and try again.
    xdotool search --name "Wine desktop" windowfocus 2>/dev/null || true
    xdotool key space
    wait_for "ui-rect start-preset-$PRESET " "$before" 20 >/dev/null || { say "the prompt stayed"; return 1; }
  fi
  sleep 1
}

MARK=0
start_screen "$MARK" 1 || exit 1
# The system menu over the start screen, as a user trying the settings first would.
bash "$(dirname "${BASH_SOURCE[0]}")/menu-tour.sh" "$OUT" "$SHOTS" || say "the menu tour did not finish"
point_at "$(newest_after "ui-rect start-preset-$PRESET " 0)" hover
sleep 1.5
shot 2-chooser-summary
PRESET_MARK=$(lines)
click_rect "start-preset-$PRESET" 0 || exit 1
say "preset $PRESET chosen"
CHURN_PID=""
if [ "${CALYXO_RUN_WINDOW_CHURN:-0}" = 1 ]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/window-churn.sh" "$OUT" "$SHOTS" "$PRESET_MARK" &
  CHURN_PID=$!
fi

# The first run's second talker wears its cap, takes it off with its second line and puts it on
# again with its fifth. The shots are keyed on the stream's own records, whatever the loading
# took: the second talker's target status (printed right after the world entry) starts the
# count for the shot while the cap is off (lines 2 to 4), and the target's move to the first
# talker (line 6, printed as that talker's status) is the moment the cap is back on.
(
  if START_LINE=$(wait_for "benchmark-run 1" "$PRESET_MARK" 180 >/dev/null && lines) &&
     wait_for "target status 16777233:" "$PRESET_MARK" 120 >/dev/null; then
    sleep 8
    shot run1-cap-off
    if wait_for "target status 16777232:" "$START_LINE" 30 >/dev/null; then
      sleep 0.5
    else
      say "the first run's target move was not seen"
    fi
    shot run1-cap-on
  else
    say "the first run did not start"
  fi
) &
# The runs' streams start before their scene scripts, by as long as a loaded machine takes to
# enter the world, so the shots of the streams' own events wait for the lines the program prints
# as the stream's records arrive ("target status ID: ..." for each target notice). The first
# run's third talker sits from its sixth line to its ninth; with the seventh the server makes the
# first talker the target: a screenshot then. The third run's path walker sets off with the
# second line and walks its path in front of the player from about 4 s to 18 s after the run's
# first target notice (the second talker): two screenshots of it on the way.
(
  if wait_for "target status $((0x01000010)):" "$PRESET_MARK" 240 >/dev/null; then
    shot run1-seated
  else
    say "the first run's target did not move"
  fi
) &
(
  if wait_for "target status $((0x01000019)):" "$PRESET_MARK" "$WAIT_RUNS" >/dev/null; then
    sleep 6
    shot run3-path-walker-1
    sleep 5
    shot run3-path-walker-2
  else
    say "the third run did not start"
  fi
) &
# The fourth run's carrier stands beside the player from the world entry (its details come just
# before the run's first target notice, the second talker's) and rolls 600 units away in four
# strides from about 13 s to 21 s after it: one screenshot before the player boards it, one after
# it is gone.
(
  if wait_for "target status $((0x0100001D)):" "$PRESET_MARK" "$WAIT_RUNS" >/dev/null; then
    sleep 3
    shot run4-carrier-beside
    sleep 21
    shot run4-carrier-gone
  else
    say "the fourth run did not start"
  fi
) &
# The third run gives the own raid group a formation from its sixth line to its eleventh: the
# formation's system message comes with it. The run's item pick opens at about the same moment,
# with its item tooltip under the resting pointer, and is answered (or closed by the server)
# within four seconds; a screenshot 4.5 s after the message shows the formation marker over the
# group's leader with the prompt gone and the formation still standing.
(
  if wait_for ".*system message (kind 1): Formation Wedge for group 1" "$PRESET_MARK" "$WAIT_RUNS" >/dev/null; then
    sleep 4.5
    shot run3-formation
  else
    say "the third run's formation did not show"
  fi
) &

# The third run's start banner goes up with the line that opens the errand table: it fades in
# over 2 s, holds for 2 s and fades out over 2 s. The table stands in front of it until it is
# answered below, so the shot waits for the answer (at most 4 s, the time the server gives
# the table), and is taken no earlier than the end of the fade-in. At the end of the run the
# result picture fades in the same way.
TABLE_ANSWERED="$SHOTS/.errand-table-answered"
rm -f "$TABLE_ANSWERED"
trap 'rm -f "$TABLE_ANSWERED"' EXIT
(
  if wait_for "match picture 1864" "$PRESET_MARK" "$WAIT_RUNS" >/dev/null; then
    BANNER=$SECONDS
    n=0
    while [ ! -e "$TABLE_ANSWERED" ] && [ $n -lt 8 ]; do
      sleep 0.5
      n=$((n + 1))
    done
    [ -e "$TABLE_ANSWERED" ] && sleep 0.5
    [ $((SECONDS - BANNER)) -lt 2 ] && sleep $((2 - (SECONDS - BANNER)))
    shot run3-match-start
  else
    say "the third run's match did not start"
  fi
) &
(
  if wait_for "match picture 186[0-3]" "$PRESET_MARK" "$WAIT_RUNS" >/dev/null; then
    sleep 2
    shot run3-match-result
  else
    say "the third run's match showed no result"
  fi
) &

# The first run's server dialog: the plain prompt (OK), then the choice prompt it held back
# (the first choice). A run without them goes on; the server closes its prompts itself.
RUNS_START=$SECONDS
if PROMPT=$(wait_for "ui-rect info-prompt-button-0 " "$PRESET_MARK" 120); then
  sleep 0.3
  shot 3a-prompt
  MARK=$(lines)
  point_at "$PROMPT"
  if wait_for "ui-rect info-prompt-button-1 " "$MARK" 15 >/dev/null; then
    CHOICE=$(newest_after "ui-rect info-prompt-button-0 " "$MARK")
    sleep 0.3
    shot 3b-choice
    point_at "$CHOICE"
    say "prompts answered"
  else
    say "the choice prompt did not open"
  fi
else
  say "the first prompt did not open"
fi

# The server prompts of runs 2 to 4, each to be answered within the four seconds before the
# server closes it. prompt_shot waits up to $3 seconds for the rectangle $1 printed after line
# MARK and takes shot $2 at once; MARK then moves to the output's length when the prompt was
# seen, so the next prompt is looked for from there even while this one is still answered.
prompt_shot() {
  local line
  line=$(wait_for "ui-rect $1 " "$MARK" "${3:-120}") || { say "the prompt of $2 did not open"; return 1; }
  PROMPT_FROM=$MARK
  PROMPT_LINE=$line
  MARK=$(lines)
  shot "$2"
}
# Clicks this prompt's rectangle $1 (the newest since the prompt's own mark). Once the finish
# window is up a late answer is not clicked: a prompt's old rectangle may lie on its End button
# (prompts missed while the window churn had the window minimised make the answers late, and on
# a loaded machine the server may close the prompt and the last run end in the seconds the
# screenshot and the pointer's move take), so the score is looked for again just before the click.
answer() {
  local line
  [ -n "$(newest_after "benchmark-score " "$PRESET_MARK")" ] && return 1
  line=$(newest_after "ui-rect $1 " "$PROMPT_FROM")
  [ -n "$line" ] && point_at "$line" answer
}
MARK=$PRESET_MARK
# Run 2: the choice list (the first choice), the text entry ("ok") and the number entry (42).
prompt_shot info-prompt-choice-0 3c-choice-list && answer info-prompt-choice-0
if prompt_shot info-prompt-text 3d-text 30 && answer info-prompt-text; then
  xdotool type --delay 40 "ok"
  answer info-prompt-ok
fi
if prompt_shot info-prompt-number 3e-number 30 && answer info-prompt-number; then
  xdotool type --delay 40 "42"
  answer info-prompt-ok
fi
# Run 3: the table of errands (OK takes the first row) and the item pick (the shield), with the
# tooltip of its first item while the pointer rests on it.
prompt_shot info-prompt-row-0 3f-table && answer info-prompt-ok && touch "$TABLE_ANSWERED"
if prompt_shot info-prompt-pick-1 3g-pick 30; then
  # The pointer rests on the first slot (the sword): the item tooltip shows beside the window.
  LINE=$(newest_after "ui-rect info-prompt-pick-0 " "$PROMPT_FROM")
  if [ -n "$LINE" ] && [ -z "$(newest_after "benchmark-score " "$PRESET_MARK")" ]; then
    point_at "$LINE" hover
    sleep 0.8
    shot 3g-tooltip
  fi
  answer info-prompt-pick-1
  answer info-prompt-ok
fi
# Run 4: the value sheet, closed with its OK.
prompt_shot info-prompt-slot-0 3h-values && answer info-prompt-ok && say "the runs' prompts answered"

# A screenshot of the runs a minute in at the earliest, then wait for the finish window's report.
REST=$((60 - (SECONDS - RUNS_START)))
[ "$REST" -gt 0 ] && sleep "$REST"
shot 3-run
# The end question, as a user who presses Escape during the fourth run and leaves it: it stays
# open, and on top, when the finish window opens. Its No is clicked there; the finish window
# then takes the End click below.
# The key is pressed only once the fourth run has started (its prompt may have been missed), and
# only while no score is out, so that the question is asked in the fourth run or not at all.
QUESTION=""
if wait_for "benchmark-run 4" "$PRESET_MARK" "$WAIT_RUNS" >/dev/null &&
   [ -z "$(newest_after "benchmark-score " "$PRESET_MARK")" ]; then
  QUESTION_MARK=$(lines)
  xdotool key Escape
  if ! QUESTION=$(wait_for "ui-rect score-question-no " "$QUESTION_MARK" 10); then
    # The key goes to the focused window: give the program's desktop the focus and try again.
    xdotool search --name "Wine desktop" windowfocus 2>/dev/null || true
    xdotool key Escape
    QUESTION=$(wait_for "ui-rect score-question-no " "$QUESTION_MARK" 10) || say "the end question did not open"
  fi
  [ -n "$QUESTION" ] && say "end question opened during the fourth run"
else
  say "the end question was not asked: no fourth run, or its score was already out"
fi
SCORE_LINE=$(wait_for "benchmark-score " "$PRESET_MARK" "$WAIT_RUNS") || { say "the finish window did not open"; exit 1; }
# The window churn ends its cycle with the desktop window restored before the finish shot.
[ -n "$CHURN_PID" ] && wait "$CHURN_PID"
sleep 2
if [ -n "$QUESTION" ]; then
  shot 4-finish-question
  point_at "$QUESTION"
  say "end question answered No over the finish window"
  sleep 1
fi
shot 4-finish
read -r _ SCORE FRAMES <<<"$SCORE_LINE"
say "score $SCORE ($FRAMES frames)"
echo "$SCORE $FRAMES" >"$SHOTS/score.txt"

# The exit question asked over the system menu and answered with keys: J opens the menu, a click
# on the strip of Exit the menu's panel (196 x 216, centred on the screen) leaves uncovered opens
# the question, then J, Escape, Space, Tab and Enter (Yes).
exit_through_menu() {
  local mark screen sx sy sw sh exit ex ey ew eh top bottom y
  mark=$(lines)
  xdotool key j
  wait_for "ui-rect sysmenu-button-0 " "$mark" 10 >/dev/null || { say "the system menu did not open"; return 1; }
  sleep 1
  screen=$(newest_after "ui-rect start-screen " 0)
  exit=$(newest_after "ui-rect start-exit " 0)
  [ -n "$screen" ] && [ -n "$exit" ] || { say "no rectangle for the start screen or Exit"; return 1; }
  read -r _ _ sx sy sw sh <<<"$screen"
  read -r _ _ ex ey ew eh <<<"$exit"
  top=$((sy + sh / 2 - 108))
  bottom=$((sy + sh / 2 + 108))
  if [ "$ey" -ge "$bottom" ] || [ $((ey + eh)) -le "$top" ]; then
    y=$((ey + eh / 2))
  elif [ $((ey + eh)) -gt "$bottom" ]; then
    y=$(((bottom + ey + eh) / 2))
  elif [ "$ey" -lt "$top" ]; then
    y=$(((ey + top) / 2))
  else
    say "the menu covers Exit"
    return 1
  fi
  read -r ox oy <<<"$(desktop_origin)"
  mark=$(lines)
  xdotool mousemove $((ox + ex + ew / 2)) $((oy + y))
  sleep 0.3
  xdotool click 1
  wait_for "ui-rect start-exit-yes " "$mark" 10 >/dev/null || { say "the exit question did not open"; return 1; }
  shot 6-exit-question
  local key
  for key in j Escape space Tab Return; do
    sleep 1
    xdotool key "$key"
  done
  say "exit question answered with J, Escape, Space, Tab and Enter"
}

# End, back to the start screen, then Exit and Yes (or the way over the system menu, with
# CALYXO_DRIVE_EXIT_WAY=menu).
MARK=$(lines)
click_rect finish-end "$PRESET_MARK" || exit 1
start_screen "$MARK" 5 || exit 1
if [ "${CALYXO_DRIVE_EXIT_WAY:-}" = menu ]; then
  exit_through_menu || exit 1
else
  MARK=$(lines)
  click_rect start-exit 0 || exit 1
  click_rect start-exit-yes "$MARK" || exit 1
  say "exit confirmed"
fi
sleep 1.75
shot 6-fade-in
sleep 3
shot 7-exit-screen
exit 0
