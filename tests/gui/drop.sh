#!/usr/bin/env bash
# Drops in the real window, dragged from a program of the test's own with
# xdotool: two files dropped on the editor open in two new document
# windows; a file dropped on the empty workspace opens; text dropped on the
# editor goes in, and the source is told it was copied, not moved.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
gui_need import xclip
program=${1:?usage: drop.sh PLINDER DRAGSOURCE SCREENSHOT_DIR}
dragsource=${2:?dragsource}
shots=${3:-.}

gui_start_xvfb
# The drag source goes too, however the test ends.
trap 'rc=$?; [ -z "${drag_pid:-}" ] || kill "$drag_pid" 2>/dev/null; (exit $rc); gui_cleanup' EXIT
gui_start_wm
gui_private_home
GUI_WORK=$(mktemp -d)
GUI_FAILURE_SHOT="$shots/drop-failure.png"
first="$GUI_WORK/first.cfg"
second="$GUI_WORK/second.cfg"
printf '{\\rtf1 {\\b first file}}' >"$first"
printf 'port = 80' >"$second"

gui_start_plinder "$program"

# drag TARGET_X TARGET_Y ARGS...: starts the drag source with ARGS, drags
# from it to the point and drops; the source's answer is left in DROPPED.
drag() {
  local x=$1 y=$2 source sx sy i
  shift 2
  env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$dragsource" "$@" >"$GUI_WORK/answer" &
  drag_pid=$!
  source=$(gui_wait_window '^Drag source$')
  xdotool windowmove --sync "$source" 700 100
  read -r sx sy < <(xwininfo -id "$source" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x + 100, y + 60}')
  xdotool mousemove --sync "$sx" "$sy" mousedown 1
  # Small steps, so both programs see the pointer travel.
  for i in $(seq 1 12); do
    xdotool mousemove --sync $((sx + (x - sx) * i / 12)) $((sy + (y - sy) * i / 12))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  gui_wait_for 20 eval '! kill -0 "$drag_pid"' || gui_fail "the drag did not end"
  wait "$drag_pid" || true
  drag_pid=
  DROPPED=$(cat "$GUI_WORK/answer")
}

titled() { [ "$(xdotool getwindowname "$win")" = "$1" ]; }
primary_is() { xclip -o -selection primary >"$GUI_WORK/primary" 2>/dev/null && cmp -s "$1" "$GUI_WORK/primary"; }

# Two files on the editor: each opens in a window of its own, the last one
# active, and no file:// text goes into the document dropped on.
drag 300 300 "$first" "$second"
[ "$DROPPED" = copy ] || gui_fail "the file drop answered '$DROPPED'"
gui_wait_window "^Plinder - \\[$second\\]\$" >/dev/null
gui_screenshot "$shots/drop-files.png"
gui_keys "$win" ctrl+a
printf 'port = 80' >"$GUI_WORK/expected"
gui_wait_for 10 primary_is "$GUI_WORK/expected" || gui_fail "second.cfg shows '$(cat "$GUI_WORK/primary")'"
# Closing the windows one by one shows each of the three. None is modified,
# so none asks: Document 1, dropped on, got no text.
seen=""
for i in 1 2 3; do
  seen="$seen|$(xdotool getwindowname "$win")"
  gui_keys "$win" ctrl+w
  gui_wait_for 10 eval '[ "$(xdotool getwindowname "$win")" != "${seen##*|}" ]' || gui_fail "a window did not close: $seen"
done
titled Plinder || gui_fail "windows left after three: $(xdotool getwindowname "$win")"
for title in "Plinder - [$first]" "Plinder - [$second]" "Plinder - [Document 1]"; do
  case "$seen|" in *"|$title|"*) ;; *) gui_fail "never shown: $title (shown: $seen)" ;; esac
done

# A file on the empty workspace opens in a new window.
drag 300 300 "$second"
[ "$DROPPED" = copy ] || gui_fail "the drop on the workspace answered '$DROPPED'"
gui_wait_window "^Plinder - \\[$second\\]\$" >/dev/null
gui_screenshot "$shots/drop-workspace.png"

# Text from elsewhere goes in, and its source keeps it: the answer is a copy.
gui_keys "$win" ctrl+End
drag 300 300 --text "€ dropped text"
[ "$DROPPED" = copy ] || gui_fail "the text drop answered '$DROPPED'"
gui_keys "$win" ctrl+a
printf 'port = 80€ dropped text' >"$GUI_WORK/expected"
gui_wait_for 10 primary_is "$GUI_WORK/expected" || gui_fail "the document holds '$(cat "$GUI_WORK/primary")'"
gui_screenshot "$shots/drop-text.png"

gui_exit_discarding "$win"
echo "PASS: dropped files opened in new windows, on the editor and the empty workspace; dropped text was copied in"
