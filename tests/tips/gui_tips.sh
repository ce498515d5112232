#!/usr/bin/env bash
# The Tip of the Day and the main window's placement with the real program,
# on a private X server with a window manager (restoring a maximised window
# and window frames need one).
#
#   gui_tips.sh PLINDER_EXECUTABLE
#
# Exit 77 (skipped) when the X tools are missing.
set -euo pipefail

exe=$1
for tool in Xvfb openbox xdotool wmctrl xprop xwininfo import compare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to 15 s for a command to succeed.
wait_for() {
  for _ in $(seq 150); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# --- X server and window manager ---
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for wmctrl -m || fail "openbox did not start"

export XDG_CONFIG_HOME="$work/config"
ini="$XDG_CONFIG_HOME/Plinder/Plinder.ini"

# --- helpers ---
start_plinder() { # executable
  "$1" >"$work/plinder.log" 2>&1 &
  plinder=$!
  pids+=("$plinder")
}
main_window() { wmctrl -l | awk '/Plinder - \[Document 1\]$/ {print $1; exit}'; }
tip_window() { wmctrl -l | awk '/ Tip of the Day$/ {print $1; exit}'; }
have_main() { [ -n "$(main_window)" ]; }
have_tip() { [ -n "$(tip_window)" ]; }
no_tip() { [ -z "$(tip_window)" ]; }
no_main() { [ -z "$(main_window)" ]; }
ended() { ! kill -0 "$plinder" 2>/dev/null; }
setting() { # key
  sed -n "s/^$1=//p" "$ini" 2>/dev/null
}
option_is() { [ "$(setting 'Show%20Tips%20at%20Startup')" = "$1" ]; }
maximised() { xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED_HORZ; }
not_maximised() { ! maximised "$1"; }
# The window's outer rectangle, frame included: "left top width height".
outer() {
  local info ext
  info=$(xwininfo -id "$1")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  local x y w h
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
outer_is() { [ "$(outer "$1")" = "$2" ]; }
restore() {
  wmctrl -i -r "$1" -b remove,maximized_vert,maximized_horz
  wait_for not_maximised "$1" || fail "the main window did not restore"
}
# The stored placement in pixels (96 dpi: 15 twips a pixel).
stored_outer() {
  echo "$(($(setting MainLeft) / 15)) $(($(setting MainTop) / 15)) $(($(setting MainWidth) / 15)) $(($(setting MainHeight) / 15))"
}

# --- first run: the tip shows; uncheck it; restore, move and close ---
start_plinder "$exe"
wait_for have_main || fail "no main window"
wait_for have_tip || fail "no Tip of the Day window on the first run"
main=$(main_window)
tip=$(tip_window)
wait_for option_is 1 || fail "the option was not stored as 1"
maximised "$main" || fail "the main window did not open maximised"
sleep 0.5
import -window "$tip" "$work/tip-shipped.png"
cp "$work/tip-shipped.png" "${GUI_TIPS_SHOTS:-$work}/" 2>/dev/null || true

xdotool windowactivate --sync "$tip" key --clearmodifiers alt+s
wait_for option_is 0 || fail "unchecking the box did not store 0"
xdotool windowactivate --sync "$tip" key Escape
wait_for no_tip || fail "Esc did not close the tip window"

restore "$main"
# The default place, 1000/1000/6500/6500 twips.
wait_for outer_is "$main" "67 67 433 433" || fail "restored to $(outer "$main"), not the default place"
# The first second after restoring belongs to the window settling its frame.
sleep 1.5
wmctrl -i -r "$main" -e 0,210,140,640,480
sleep 1
moved=$(outer "$main")
[ "$moved" != "67 67 433 433" ] || fail "the window did not move"
wmctrl -i -c "$main"
wait_for ended || fail "the program did not end with its main window"
[ "$(stored_outer)" = "$moved" ] || fail "stored $(stored_outer), the window was at $moved"

# --- second run: no tip window at all; the placement comes back ---
start_plinder "$exe"
wait_for have_main || fail "no main window on the second run"
main=$(main_window)
sleep 2
# Never created, not even unmapped.
[ -z "$(xdotool search --name '^Tip of the Day$' 2>/dev/null)" ] || fail "a tip window exists with tips off"
option_is 0 || fail "the option changed with tips off"
maximised "$main" || fail "the main window did not open maximised"
restore "$main"
wait_for outer_is "$main" "$moved" || fail "restored to $(outer "$main"), left at $moved"
wmctrl -i -c "$main"
wait_for ended || fail "the program did not end"
[ "$(stored_outer)" = "$moved" ] || fail "the placement changed to $(stored_outer)"

# --- third run, tips on, no tips file: the not-found text; the tip window
# keeps the program running after the main window has closed ---
sed -i 's/^Show%20Tips%20at%20Startup=0$/Show%20Tips%20at%20Startup=1/' "$ini"
mkdir "$work/bare"
cp "$exe" "$work/bare/"
start_plinder "$work/bare/$(basename "$exe")"
wait_for have_main || fail "no main window on the third run"
wait_for have_tip || fail "no Tip of the Day window on the third run"
main=$(main_window)
tip=$(tip_window)
sleep 0.5
import -window "$tip" "$work/tip-missing.png"
cp "$work/tip-missing.png" "${GUI_TIPS_SHOTS:-$work}/" 2>/dev/null || true
differ=$(compare -metric AE "$work/tip-shipped.png" "$work/tip-missing.png" null: 2>&1 || true)
[ "${differ%% *}" != "0" ] || fail "the shipped tips and the missing file look the same"

wmctrl -i -c "$main"
wait_for no_main || fail "the main window did not close"
sleep 1
kill -0 "$plinder" 2>/dev/null || fail "the program ended while the tip window was open"
have_tip || fail "the tip window closed with the main window"
wmctrl -i -c "$tip"
wait_for ended || fail "the program did not end with its last window"

echo "PASS"
