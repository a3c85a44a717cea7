#!/usr/bin/env bash
# The unattended menu tour of scripts/run.sh: opens the system menu with its key (J), the option
# window and each of its tabs, then the key window (typing a key into its first row), then the
# gamepad entry's box over the dimmed menu (with a click on a dimmed entry), then the fifth entry's
# question on its own, saving a screenshot of each, by clicking the rectangles the program prints
# ("ui-rect NAME X Y W H", with CALYXO_PRINT_UI_RECTS set).
# Usage: menu-tour.sh <program output file> <screenshot folder>
set -u
OUT="$1"
SHOTS="$2"

# The origin of the Wine desktop window on the X screen (program screen coordinates are
# relative to it).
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
  echo "menu tour: $SHOTS/$1.png"
}

# Shows the system menu again: J, and a second J when the first closed a panel still shown. The
# panel counts as shown once it has printed its rectangles anew.
reopen_menu() {
  local attempt MARK
  for attempt in 1 2; do
    MARK=$(tr -d "\r" <"$OUT" | wc -l)
    xdotool key j
    sleep 2
    if tr -d "\r" <"$OUT" | tail -n +"$((MARK + 1))" | grep -q "^ui-rect sysmenu-button-2 "; then
      return 0
    fi
  done
  echo "menu tour: the system menu did not open again"
  return 1
}

# Clicks the centre of the newest rectangle of that name; false when none was printed.
click() {
  local line
  line=$(tr -d "\r" <"$OUT" | grep "^ui-rect $1 " | tail -1)
  [ -n "$line" ] || { echo "menu tour: no rectangle for $1"; return 1; }
  read -r _ _ x y w h <<<"$line"
  read -r ox oy <<<"$(desktop_origin)"
  xdotool mousemove $((ox + x + w / 2)) $((oy + y + h / 2)) click 1
  sleep 1.5
}

xdotool key j
sleep 2
shot menu-1-system
click sysmenu-button-1 && shot menu-2-options-tab0
for t in 1 2 3; do
  click options5-tab-$t && shot menu-3-options-tab$t
done
click options5-cancel
# The panel is hidden while the option window was open; its key button is clicked only once the
# panel has printed it anew: the chooser lies under the panel.
reopen_menu || exit 1
click sysmenu-button-2
shot menu-4-keys
# A key typed into the first row's second field becomes its pending key; Apply keeps it.
if click keys-field; then
  xdotool key ctrl+shift+F11
  sleep 1
  shot menu-4-keys-typed
  click keys-apply
fi
click keys-cancel
xdotool key j
sleep 1
shot menu-5-closed
# The gamepad entry: the tool cannot start here, so its box opens over the menu, which is dimmed
# under it. A click on a dimmed entry (which lies over a preset button) must reach nothing; the
# box's OK then closes the box, and J the menu.
reopen_menu || exit 1
click sysmenu-button-3 && shot menu-6-pad-box
click sysmenu-button-4 && shot menu-7-dimmed-click
click sysmenu-box-ok && shot menu-8-box-answered
xdotool key j
sleep 1
shot menu-9-closed
# The fifth entry on its own: its question (a title, a text and two answers) over the dimmed menu;
# the first answer closes it and leaves the menu open, and J then closes the menu.
reopen_menu || exit 1
click sysmenu-button-4 && shot menu-10-confirm-box
click sysmenu-confirm-ok && shot menu-11-confirm-answered
xdotool key j
sleep 1
shot menu-12-closed
