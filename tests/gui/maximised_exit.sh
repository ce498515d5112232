#!/usr/bin/env bash
# The real program keeps the normal window place across a maximised exit:
# restore the window, give it a place and size of its own, maximise it, exit;
# after a restart, un-maximising gives that place and size again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need wmctrl import
program=${1:?usage: maximised_exit.sh PLINDER SCREENSHOT_DIR}
shots=${2:-.}

gui_start_xvfb
gui_start_wm
gui_private_home

start() {
  gui_start_plinder "$program"
}

# geometry: the client window's place and size, as "X Y W H".
geometry() {
  xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width/{w=$2} /^ *Height/{h=$2} END{print x, y, w, h}'
}

# wait_geometry TEXT: polls until the window has that geometry.
wait_geometry() {
  local i
  for i in $(seq 1 100); do
    [ "$(geometry)" = "$1" ] && return 0
    sleep 0.1
  done
  gui_fail "window at $(geometry), expected $1"
}

maximise() { wmctrl -i -r "$win" -b "$1,maximized_vert,maximized_horz"; }

start
maximised=$(geometry)
maximise remove
# Restoring puts the stored rectangle back for a moment: ask again until the
# window manager has given the window the new place and size.
for i in $(seq 1 100); do
  xdotool windowsize "$win" 700 500
  xdotool windowmove "$win" 120 90
  sleep 0.1
  [ "$(geometry | cut -d' ' -f3-)" = "700 500" ] && [ "$(geometry)" != "$maximised" ] && break
done
[ "$(geometry | cut -d' ' -f3-)" = "700 500" ] || gui_fail "could not resize the window: $(geometry)"
normal=$(geometry)
echo "normal window: $normal"
maximise add
wait_geometry "$maximised"
gui_exit_cleanly
grep -A4 '^\[Settings\]' "$XDG_CONFIG_HOME/Plinder/Plinder.ini" || true

start
wait_geometry "$maximised"
maximise remove
wait_geometry "$normal"
gui_screenshot "$shots/maximised-exit-restored.png"
echo "PASS: after a maximised exit the restored window is back at $normal"
