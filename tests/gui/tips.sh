#!/usr/bin/env bash
# The Tip of the Day and the main window's placement with the real program,
# in a real X server with a window manager (restoring a maximised window and
# window frames need one).
#
#   tips.sh PLINDER [SCREENSHOT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need wmctrl import identify compare
program=${1:?usage: tips.sh PLINDER [SCREENSHOT_DIR]}
shots=${2:-}

gui_start_xvfb
gui_start_wm
gui_private_home
ini="$XDG_CONFIG_HOME/Plinder/Plinder.ini"
work="$GUI_HOME/work"
mkdir -p "$work"

wait_for() { gui_wait_for 15 "$@"; }
setting() { sed -n "s/^$1=//p" "$ini" 2>/dev/null; }
option_is() { [ "$(setting 'Show%20Tips%20at%20Startup')" = "$1" ]; }
maximised() { xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED_HORZ; }
not_maximised() { ! maximised "$1"; }
# The window's outer rectangle, frame included: "left top width height".
outer() {
  local info l r t b
  info=$(xwininfo -id "$1")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$(($(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") - l))" \
       "$(($(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info") - t))" \
       "$(($(sed -n 's/.*Width: *//p' <<<"$info") + l + r))" \
       "$(($(sed -n 's/.*Height: *//p' <<<"$info") + t + b))"
}
outer_is() { [ "$(outer "$1")" = "$2" ]; }
restore() {
  wmctrl -i -r "$1" -b remove,maximized_vert,maximized_horz
  wait_for not_maximised "$1" || gui_fail "the main window did not restore"
}
# The stored placement in pixels (Qt's 96 dpi under Xvfb: 15 twips a pixel).
stored_outer() {
  echo "$(($(setting MainLeft) / 15)) $(($(setting MainTop) / 15))" \
       "$(($(setting MainWidth) / 15)) $(($(setting MainHeight) / 15))"
}
# Round trips: once the program's menu is on screen it has handled every
# event sent to it before; once a state asked of the window manager shows,
# it has handled every request before.
program_round_trip() {
  gui_keys "$main" alt+f
  wait_for gui_menu_open || return 1
  xdotool key Escape
  wait_for eval '! gui_menu_open'
}
above() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
wm_round_trip() {
  wmctrl -i -r "$main" -b add,above
  wait_for above || return 1
  wmctrl -i -r "$main" -b remove,above
  wait_for eval '! above'
}
# The program puts a restored window back at its place until the window
# manager has reported its frame, for a second at most, and may undo a move
# made meanwhile: it has kept the move when the window is still there after
# the window manager, the program and the window manager again have handled
# everything up to it.
moved_and_kept() {
  wmctrl -i -r "$main" -e "0,$1"
  wait_for outer_is "$main" "$2" && wm_round_trip && program_round_trip && wm_round_trip && outer_is "$main" "$2"
}
shot() { # window file
  gui_shot_settled "$1" "$work/$2"
  [ -z "$shots" ] || cp "$work/$2" "$shots/"
}

main_name='^Plinder - \[Document 1\]$'
tip_name='^Tip of the Day$'

# --- first run: a tip from the shipped file; uncheck the box; restore, move
# and close the main window ---
gui_start_app "$program"
main=$(gui_wait_window "$main_name")
tip=$(gui_wait_window "$tip_name")
wait_for option_is 1 || gui_fail "the option was not stored as 1"
maximised "$main" || gui_fail "the main window did not open maximised"
shot "$tip" tip-shipped.png

gui_keys "$tip" alt+s
wait_for option_is 0 || gui_fail "unchecking the box did not store 0"
gui_keys "$tip" Escape
gui_wait_gone "$tip_name"

restore "$main"
# The default place, 1000/1000/6500/6500 twips.
wait_for outer_is "$main" "67 67 433 433" || gui_fail "restored to $(outer "$main"), not the default place"
# The client area to 210,140 640x480 pixels; the outer rectangle adds the frame.
read -r l r t b < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
moved="$((210 - l)) $((140 - t)) $((640 + l + r)) $((480 + t + b))"
gui_wait_for 20 moved_and_kept 210,140,640,480 "$moved" || gui_fail "the window did not move to $moved: $(outer "$main")"
wmctrl -i -c "$main"
gui_wait_exit 10
[ "$(stored_outer)" = "$moved" ] || gui_fail "stored $(stored_outer), the window was at $moved"

# --- second run: no tip window at all; the placement comes back ---
gui_start_app "$program"
main=$(gui_wait_window "$main_name")
maximised "$main" || gui_fail "the main window did not open maximised"
restore "$main"
wait_for outer_is "$main" "$moved" || gui_fail "restored to $(outer "$main"), left at $moved"
# The program has put the window back, so start-up, tip and all, is over:
# the tip window was never created, not even unmapped.
[ -z "$(xdotool search --name "$tip_name" 2>/dev/null)" ] || gui_fail "a tip window exists with tips off"
option_is 0 || gui_fail "the option changed with tips off"
wmctrl -i -c "$main"
gui_wait_exit 10
[ "$(stored_outer)" = "$moved" ] || gui_fail "the placement changed to $(stored_outer)"

# --- third run, tips on, no tips file beside the program: the not-found
# text; the open tip window keeps the program running after the main
# window has closed ---
sed -i 's/^Show%20Tips%20at%20Startup=0$/Show%20Tips%20at%20Startup=1/' "$ini"
mkdir "$work/bare"
cp "$program" "$work/bare/"
gui_start_app "$work/bare/$(basename "$program")"
main=$(gui_wait_window "$main_name")
tip=$(gui_wait_window "$tip_name")
shot "$tip" tip-missing.png
differ=$(compare -metric AE "$work/tip-shipped.png" "$work/tip-missing.png" null: 2>&1 || true)
[ "${differ%% *}" != "0" ] || gui_fail "the shipped tips and the missing file look the same"

wmctrl -i -c "$main"
gui_wait_gone "$main_name"
# Still answering after the main window has gone: the box is stored as it
# is switched off and on again.
gui_keys "$tip" alt+s
wait_for option_is 0 || gui_fail "the program did not answer after the main window closed"
gui_keys "$tip" alt+s
wait_for option_is 1 || gui_fail "the program did not answer after the main window closed"
kill -0 "$GUI_APP_PID" 2>/dev/null || gui_fail "the program ended while the tip window was open"
xdotool search --onlyvisible --name "$tip_name" >/dev/null || gui_fail "the tip window closed with the main window"
wmctrl -i -c "$tip"
gui_wait_exit 10
[ "$GUI_APP_RC" = 0 ] || gui_fail "exit code $GUI_APP_RC"

echo "PASS: tip from the shipped file, switched off for the next start, placement kept, tip window outlives the main window"
